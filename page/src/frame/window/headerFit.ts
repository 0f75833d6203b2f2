// What of a header's end area is shown beside the title. The viewer's own
// controls come first; the zoom buttons give way before them (their shortcuts
// and the command menu still zoom), and viewer controls that still do not fit
// move behind the overflow button.

interface HeaderRoom {
  /** Width for the optional parts, once the title's share and the fixed buttons are taken. */
  room: number;
  /** Natural widths; 0 for a part that is absent. */
  toolbar: number;
  zoom: number;
  more: number;
  /** Gap between neighbouring parts. */
  gap: number;
}

export interface HeaderFit {
  /** The viewer's controls sit behind the overflow button. */
  fold: boolean;
  zoom: boolean;
}

export function fitHeader({ room, toolbar, zoom, more, gap }: HeaderRoom): HeaderFit {
  const part = (width: number) => (width > 0 ? width + gap : 0);
  if (part(toolbar) + part(zoom) <= room) return { fold: false, zoom: true };
  // Nothing to fold: an empty toolbar never brings up the overflow button.
  if (toolbar === 0 || part(toolbar) <= room) return { fold: false, zoom: false };
  return { fold: true, zoom: part(more) + part(zoom) <= room };
}

/** The width a flex row's items take, from the first one's start to the last one's end. */
export function itemsWidth(row: Element): number {
  const first = row.firstElementChild;
  const last = row.lastElementChild;
  if (!first || !last) return 0;
  return Math.max(0, last.getBoundingClientRect().right - first.getBoundingClientRect().left);
}
