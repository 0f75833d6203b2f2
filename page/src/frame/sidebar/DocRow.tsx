// One open document in the sidebar.
import { forwardRef, type ComponentProps } from "react";
import { viewerFor } from "../../viewers/registry";
import type { DocumentInfo } from "../../viewers/types";
import { shownName } from "../window/fileName";
import { Icon, IconButton } from "../../ground/kit";

interface DocRowProps extends Omit<ComponentProps<"li">, "onSelect"> {
  doc: DocumentInfo;
  /** The folder, shown when another open document has the same name. */
  subtitle: string | null;
  state: "active" | "beside" | null;
  chip: "L" | "R" | null;
  changed: boolean;
  onSelect(beside: boolean): void;
  onClose(): void;
}

const chipLabels = { L: "Shown in the left pane", R: "Shown in the right pane" };

// forwardRef: the row is the trigger of its context menu.
export const DocRow = forwardRef<HTMLLIElement, DocRowProps>(function DocRow(
  { doc, subtitle, state, chip, changed, onSelect, onClose, className, ...rest },
  ref,
) {
  return (
    <li ref={ref} className={className ? `doc-row ${className}` : "doc-row"} {...rest}>
      <button
        type="button"
        className={state ? `row ${state}` : "row"}
        aria-pressed={state === "active"}
        title={shownName(doc.path)}
        onClick={(e) => onSelect(e.altKey)}
      >
        <Icon name={viewerFor(doc)?.icon ?? "document"} />
        <span>
          <bdi className="row-title">{shownName(doc.name)}</bdi>
          {subtitle !== null && <bdi className="row-subtitle">{shownName(subtitle)}</bdi>}
        </span>
        {changed && <span className="row-changed" role="img" aria-label="Changed on disk" />}
        {chip && (
          <span className="row-chip" role="img" title={chipLabels[chip]} aria-label={chipLabels[chip]}>
            {chip}
          </span>
        )}
      </button>
      <IconButton
        label="Close"
        aria-label={`Close ${shownName(doc.name)}`}
        icon="close"
        iconSize={12}
        tip="left"
        className="doc-close"
        onClick={onClose}
      />
    </li>
  );
});
