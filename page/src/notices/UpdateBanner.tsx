// The offer of a newer version, under the header bar of the main window.
import type { UpdateInfo } from "../ground/bridge";
import { Busy, Icon } from "../ground/kit";
import { useUpdateCheck } from "./useUpdateCheck";
import { progressOf, useUpdateInstall } from "./useUpdateInstall";
import "./update-banner.css";

export function UpdateBanner() {
  const { update, later } = useUpdateCheck();
  return update ? <UpdateOffer update={update} onLater={later} /> : null;
}

function UpdateOffer({ update, onLater }: { update: UpdateInfo; onLater: () => void }) {
  const { state, start } = useUpdateInstall();
  const progress = progressOf(state);
  return (
    <div className="banner update-banner" role="status">
      <Icon name="download" />
      <span className="banner-text" title={state.error ?? undefined}>
        <strong>Version {update.version} is ready.</strong>{" "}
        {state.error !== null ? (
          (state.installed ? "It installed but couldn't restart: " : "It didn't install: ") + state.error
        ) : state.installing ? (
          <Busy>{state.finished ? "Installing" : "Downloading"}</Busy>
        ) : (
          update.body
        )}
      </span>
      {state.installing ? (
        <progress value={progress.value} max={progress.max} />
      ) : (
        <>
          <button type="button" className="suggested" onClick={() => start(update.rid)}>
            {state.installed ? "Restart" : "Install and restart"}
          </button>
          <button type="button" onClick={onLater}>
            Later
          </button>
        </>
      )}
    </div>
  );
}
