// The page a Word section gets when its properties give no size or
// margins: what Word itself assumes, US Letter with one-inch margins and
// half-inch header and footer distances.
export const DEFAULT_PAGE = { width: "612pt", height: "792pt" } as const;
export const DEFAULT_MARGINS = {
  top: "72pt",
  right: "72pt",
  bottom: "72pt",
  left: "72pt",
  header: "36pt",
  footer: "36pt",
} as const;

type Lengths = Record<string, string | null | undefined>;

interface SectionProps {
  pageSize?: Lengths;
  pageMargins?: Lengths;
}

interface ParsedElement {
  sectionProps?: SectionProps;
  children?: ParsedElement[];
}

interface ParsedDocument {
  documentPart?: { body?: { props?: SectionProps; children?: ParsedElement[] } };
}

function filled(given: Lengths | undefined, defaults: Readonly<Record<string, string>>): Lengths {
  const out: Lengths = { ...given };
  for (const [key, value] of Object.entries(defaults)) if (!out[key]) out[key] = value;
  return out;
}

function complete(props: SectionProps): void {
  props.pageSize = filled(props.pageSize, DEFAULT_PAGE);
  props.pageMargins = filled(props.pageMargins, DEFAULT_MARGINS);
}

/** Gives every section of a parsed document a page size and margins. */
export function fillPageDefaults(parsed: unknown): void {
  const body = (parsed as ParsedDocument).documentPart?.body;
  if (!body) return;
  body.props ??= {};
  complete(body.props);
  for (const child of body.children ?? []) if (child.sectionProps) complete(child.sectionProps);
}
