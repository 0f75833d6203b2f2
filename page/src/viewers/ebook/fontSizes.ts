// A book's font sizes made relative to the reader's text size, so zoom
// enlarges books that size their text in keywords, pixels or points.

// The keywords' steps over medium, as the engine sizes them.
const keywords: Record<string, number> = {
  "xx-small": 9 / 16,
  "x-small": 10 / 16,
  small: 13 / 16,
  medium: 1,
  large: 18 / 16,
  "x-large": 24 / 16,
  "xx-large": 32 / 16,
  "xxx-large": 48 / 16,
};

// Pixels in one of each absolute unit.
const units: Record<string, number> = { px: 1, pt: 4 / 3, pc: 16, in: 96, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6 };

const declaration = /(font-size\s*:\s*)([^;}!]*)/gi;
const absolute = /^([+-]?(?:\d+\.?\d*|\.\d+))(px|pt|pc|in|cm|mm|q)$/i;

function relative(value: string): string {
  const text = value.trim().toLowerCase();
  let ratio = keywords[text];
  if (ratio === undefined) {
    const m = absolute.exec(text);
    if (!m) return value;
    ratio = (Number(m[1]) * units[m[2].toLowerCase()]) / 16;
  }
  return `${Number(ratio.toFixed(4))}rem`;
}

/** The style text with each absolute font-size as rem of the reader's size (16 px and medium are 1rem). */
export function relativeFontSizes(css: string): string {
  return css.replace(declaration, (_, name: string, value: string) => {
    const out = relative(value);
    return name + (out === value ? value : out + (/\s$/.test(value) ? " " : ""));
  });
}
