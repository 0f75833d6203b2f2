// The whole-window page shown when the frame itself failed to render.
import { Icon } from "../ground/kit";
import "./crash.css";

export function CrashPage() {
  return (
    <main className="status-page crash-page">
      <Icon name="warning" size={96} className="status-icon" />
      <h2>Something went wrong</h2>
      <p>The window hit an error it could not recover from. Your files are safe.</p>
      <button type="button" className="suggested pill" onClick={() => window.location.reload()}>
        Reload the window
      </button>
    </main>
  );
}
