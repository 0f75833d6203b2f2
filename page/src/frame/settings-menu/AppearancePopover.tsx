// Style, colour scheme and accent, applied and stored at once.
import { useContext, type CSSProperties } from "react";
import { accentOptions, schemeOptions, styleOptions, type Appearance } from "../../settings";
import { Popover } from "../../viewers/host";
import { AppearanceContext } from "./appearanceContext";

interface AppearancePopoverProps {
  open: boolean;
  onClose: () => void;
}

interface Choice {
  id: string;
  label: string;
}

function Segmented<K extends "style" | "scheme">(props: {
  name: K;
  label: string;
  options: readonly Choice[];
  look: Appearance;
  onLook: (look: Appearance) => void;
}) {
  const { name, label, options, look, onLook } = props;
  return (
    <div className="segmented" role="radiogroup" aria-label={label}>
      {options.map((o) => (
        <label key={o.id}>
          <input
            type="radio"
            name={name}
            value={o.id}
            checked={look[name] === o.id}
            onChange={() => onLook({ ...look, [name]: o.id })}
          />
          {o.label}
        </label>
      ))}
    </div>
  );
}

export function AppearancePopover({ open, onClose }: AppearancePopoverProps) {
  const appearance = useContext(AppearanceContext);
  if (!appearance) return null;
  const [look, setLook] = appearance;
  return (
    <Popover open={open} onClose={onClose} label="Appearance">
      <div className="section-label">Style</div>
      <Segmented name="style" label="Style" options={styleOptions} look={look} onLook={setLook} />
      <div className="section-label">Colours</div>
      <Segmented name="scheme" label="Colours" options={schemeOptions} look={look} onLook={setLook} />
      <div className="section-label">Accent</div>
      <div className="swatches" role="radiogroup" aria-label="Accent">
        {accentOptions.map((o) => (
          <label key={o.id} title={o.label} style={{ "--swatch": o.swatch } as CSSProperties}>
            <input
              type="radio"
              name="accent"
              value={o.id}
              aria-label={o.label}
              checked={look.accent === o.id}
              onChange={() => setLook({ ...look, accent: o.id })}
            />
          </label>
        ))}
      </div>
    </Popover>
  );
}
