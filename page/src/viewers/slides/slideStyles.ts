// The styles inside the slides' shadow root, shared by both readers' output.
export const slideStyles = `
:host { display: block; }
.slides-deck {
  display: flex; flex-direction: column; align-items: center; gap: 24px;
  padding: 16px 16px 32px;
}
.slides-frame {
  position: relative; flex: none;
  width: calc(var(--slides-w) * var(--slides-scale));
  height: calc(var(--slides-h) * var(--slides-scale));
  box-shadow: 0 0 0 1px #00000014, 0 2px 10px #0000002e;
}
.slides-frame[aria-current="true"] { outline: 3px solid var(--slides-accent, #3584e4); outline-offset: 4px; }
.slides-notes-wrap {
  flex: none; box-sizing: border-box;
  width: calc(var(--slides-w) * var(--slides-scale));
  margin-top: -12px;
  color: var(--slides-fg, #222); font: 14px/1.45 system-ui, sans-serif;
}
.slides-notes-wrap[hidden] { display: none; }
.slide-notes p { margin: 0 0 0.4em; }
.slide {
  position: absolute; left: 0; top: 0; overflow: hidden;
  transform-origin: 0 0; transform: scale(var(--slides-scale));
  background: #fff; color: #000;
  font: 18pt/1.2 Calibri, Carlito, "Helvetica Neue", Arial, sans-serif;
}
.slide-item, .slide-group { position: absolute; box-sizing: border-box; }
.slide-shape { display: flex; flex-direction: column; }
.slide-outline { position: absolute; inset: 0; width: 100%; height: 100%; overflow: visible; }
.slide-text {
  position: relative; box-sizing: border-box; flex: 1 1 auto; min-height: 0;
  display: flex; flex-direction: column;
  white-space: pre-wrap; overflow-wrap: anywhere;
}
.slide-text p { margin: 0; }
.slide-text ul, .slide-text ol { margin: 0; padding-left: 1.2em; }
.slide-text a { color: inherit; }
.slide-bullet::before { content: "•"; display: inline-block; width: var(--slide-hang, 1em); }
.slide-crop { overflow: hidden; }
.slide-picture { display: block; width: 100%; height: 100%; object-fit: fill; }
.slide-table {
  position: absolute; left: 0; top: 0; width: 100%;
  border-collapse: collapse; table-layout: fixed; font-size: 14pt;
}
.slide-table td { padding: 3pt 6pt; overflow: hidden; }
.slide-table td p { margin: 0; }
.slide-cell-lined { border: 0.75pt solid #9a9a9a; }
.slide-chart, .slide-chart svg { display: block; width: 100%; height: 100%; }
.slide-stand {
  display: flex; align-items: center; justify-content: center; box-sizing: border-box;
  width: 100%; height: 100%;
  color: #666; background: #7f7f7f1f; border: 1pt dashed #999;
  font: 12pt system-ui, sans-serif;
}
.held-picture { color: #666; font-style: italic; }
`;
