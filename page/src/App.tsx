// The main window's frame; for now the header bar and the look.
import { useAppearance } from "./settings";

export function App() {
  useAppearance();
  return (
    <div className="window">
      <header className="headerbar" data-drag-region>
        <div className="headerbar-title" data-drag-region>
          <span className="title">Kelvara</span>
        </div>
      </header>
    </div>
  );
}
