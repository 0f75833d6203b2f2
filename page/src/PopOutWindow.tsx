// The frame of a pop-out window; for now its header bar.
export function PopOutWindow() {
  return (
    <div className="pop">
      <header className="headerbar" data-drag-region>
        <div className="headerbar-title" data-drag-region>
          <span className="title">Kelvara</span>
        </div>
      </header>
    </div>
  );
}
