// The help links on the product web site.

const paths = [
  { label: "Website", path: "/" },
  { label: "Getting started", path: "/docs/" },
  { label: "Troubleshoot", path: "/docs/troubleshoot/" },
  { label: "Known limitations", path: "/docs/known-limitations/" },
] as const;

export interface HelpLink {
  label: string;
  url: string;
}

/** The links on base; none when there is no base, as the opener refuses relative addresses. */
export function helpLinks(base: string): HelpLink[] {
  if (base === "") return [];
  return paths.map(({ label, path }) => ({ label, url: base + path }));
}
