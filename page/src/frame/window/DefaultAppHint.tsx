// Offers to make the program the default for its file types, while it is not.
import { useEffect, useState } from "react";
import { MousePointerClick } from "lucide-react";
import { inShell, invoke } from "../../ground/bridge";
import { Icon } from "../../ground/kit";
import { DEFAULTS_CHANGED, fileManagerName } from "./names";

interface FileTypeGroups {
  groups: { types: { ours: boolean }[] }[];
}

const anyOurs = (state: FileTypeGroups) => state.groups.some((g) => g.types.some((t) => t.ours));

export function DefaultAppHint({ onDefaults }: { onDefaults: () => void }) {
  const [shown, setShown] = useState<boolean | null>(null);

  useEffect(() => {
    let gone = false;
    const check = () => {
      if (!inShell) {
        setShown(true);
        return;
      }
      invoke("file_types").then(
        (state) => !gone && setShown(!anyOurs(state)),
        () => !gone && setShown(null),
      );
    };
    check();
    window.addEventListener("focus", check);
    window.addEventListener(DEFAULTS_CHANGED, check);
    return () => {
      gone = true;
      window.removeEventListener("focus", check);
      window.removeEventListener(DEFAULTS_CHANGED, check);
    };
  }, []);

  if (!shown) return null;
  return (
    <div className="dropzone-defaults">
      <Icon name={MousePointerClick} size={20} className="dropzone-defaults-icon" />
      <div className="dropzone-defaults-text">
        <strong>Open files here with a double-click</strong>
        <span>Make Kelvara the app that opens the files you pick in {fileManagerName}.</span>
      </div>
      <button type="button" className="pill" onClick={onDefaults}>
        Configure
      </button>
    </div>
  );
}
