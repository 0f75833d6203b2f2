// The two style texts that dress a book's sections in the program's colours.
const textElements =
  "p, div, span, li, ol, ul, h1, h2, h3, h4, h5, h6, blockquote, td, th, dt, dd, em, strong, i, b, small, cite, figcaption, section, article, header, footer, aside";

function variable(style: CSSStyleDeclaration, name: string, fallback: string): string {
  return style.getPropertyValue(name).trim() || fallback;
}

export function bookStyles(zoom: number): string[] {
  const root = document.documentElement;
  const style = getComputedStyle(root);
  const light = !/^(?:dark|dim)$/.test(root.dataset.scheme ?? "");
  const background = variable(style, "--adw-view-bg", light ? "#ffffff" : "#1e1e1e");
  const foreground = variable(style, "--adw-view-fg", variable(style, "--adw-fg", light ? "#000000" : "#ffffff"));
  const accent = variable(style, "--adw-accent", "#3584e4");
  const first = `html {
  color-scheme: ${light ? "light" : "dark"};
  font-family: "Iowan Old Style", Charter, Palatino, Georgia, serif;
  line-height: 1.6;
  -webkit-text-size-adjust: none;
  text-size-adjust: none;
  hanging-punctuation: allow-end last;
}`;
  const inside = textElements
    .split(", ")
    .map((name) => `body ${name}:not(a, a *)`)
    .join(", ");
  const second = `html { font-size: ${Math.round(18 * zoom)}px !important; }
html, body { background: ${background} !important; color: ${foreground} !important; }
${inside} { color: inherit !important; }
a, a * { color: ${accent} !important; }
::selection { background: color-mix(in srgb, ${accent} 30%, transparent) !important; }`;
  return [first, second];
}
