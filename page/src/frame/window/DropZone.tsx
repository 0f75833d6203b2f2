// What a single empty pane shows: an invitation to drop or open documents,
// and live feedback while files are dragged over the window.
import { useState } from "react";
import { viewers } from "../../viewers/registry";
import { Icon } from "../../ground/kit";
import { DefaultAppHint } from "./DefaultAppHint";
import { dragFeedback } from "./dragFeedback";
import { buildShelves, extensionMap, stickerColour } from "./shelves";
import "./dropzone.css";

const known = extensionMap(viewers);
const shelves = buildShelves(known);

interface DropZoneProps {
  drag: readonly string[] | null;
  onPick: () => void;
  onDefaults: () => void;
}

export function DropZone({ drag, onPick, onDefaults }: DropZoneProps) {
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());

  if (drag && drag.length > 0) {
    const feedback = dragFeedback(drag, (ext) => known.has(ext));
    return (
      <div className={`dropzone ${feedback.state}`} aria-live="polite">
        <h2>{feedback.heading}</h2>
        <p>{feedback.text}</p>
      </div>
    );
  }

  return (
    <div className="dropzone">
      <h2>Drop any document</h2>
      <p>PDFs, Word files, slides, pictures, code and more. It all stays on this computer.</p>
      <div className="dropzone-shelves">
        {shelves.map((shelf, t) => {
          // Until every viewer is built, a shelf can be empty.
          if (shelf.shown.length + shelf.rest.length === 0) return null;
          const open = expanded.has(shelf.label);
          const stickers = open ? [...shelf.shown, ...shelf.rest] : shelf.shown;
          return (
            <div className="dropzone-shelf" key={shelf.label}>
              <div className="dropzone-label">{shelf.label}</div>
              <div className="dropzone-stickers">
                {stickers.map((ext, i) => (
                  <span key={ext} className={`dropzone-sticker dropzone-sticker-${stickerColour(i, t)}`}>
                    {ext}
                  </span>
                ))}
                {!open && shelf.rest.length > 0 && (
                  <button
                    type="button"
                    className="dropzone-sticker more"
                    onClick={() => setExpanded((old) => new Set(old).add(shelf.label))}
                  >
                    +{shelf.rest.length} more
                  </button>
                )}
              </div>
            </div>
          );
        })}
      </div>
      <div className="dropzone-open">
        <button type="button" className="suggested pill" onClick={onPick}>
          <Icon name="folder" /> Open Files
        </button>
        <span>or drag them in</span>
      </div>
      <DefaultAppHint onDefaults={onDefaults} />
    </div>
  );
}
