// Markdown to cleaned HTML: GitHub-flavoured marked, heading anchors, local
// pictures resolved beside the document, then the shared HTML cleaning.
import { assetUrl, cleanHtml, inShell, isAbsoluteUrl, resolvePath } from "..";
import { placeAutoDirection } from "../direction";
import { SLUG_ATTRIBUTE as SLUG, parseBounded } from "./parse";
import { holdSvgPictures } from "../svgPictures";

const headings = "h1, h2, h3, h4, h5, h6";

/** Tags and attributes that could restyle, cover or act inside the program. */
const forbiddenTags = ["style", "form", "button", "select", "textarea", "dialog"];
const forbiddenAttributes = ["popover", "popovertarget", "popovertargetaction"];

interface RenderOptions {
  /** Whether relative pictures become local-file addresses (inside the shell). */
  localPictures?: boolean;
}

/**
 * Markdown to a cleaned tree, with heading ids and pictures resolved against
 * folder. Throws MarkdownRefused for a text it does not render.
 */
export function renderMarkdown(text: string, folder: string, options: RenderOptions = {}): DocumentFragment {
  return cleanMarkdown(parseBounded(text), folder, options);
}

/** Cleans what parseMarkdown made: heading ids, task boxes, local pictures. */
export function cleanMarkdown(html: string, folder: string, options: RenderOptions = {}): DocumentFragment {
  const localPictures = options.localPictures ?? inShell;
  return cleanHtml(html, {
    forbidTags: forbiddenTags,
    forbidAttr: forbiddenAttributes,
    keepRelative: !localPictures,
    prepare: (body) => {
      placeHeadingIds(body);
      keepOnlyTaskBoxes(body);
      placeAutoDirection(body);
      if (localPictures && folder) resolvePictures(body, folder);
      holdSvgPictures(body);
    },
  });
}

// Ids go on after cleaning, which drops ids such as "name" that could
// shadow document properties; only headings carry them.
function placeHeadingIds(body: DocumentFragment): void {
  for (const el of body.querySelectorAll(`[${SLUG}]`)) {
    const id = el.getAttribute(SLUG)!;
    el.removeAttribute(SLUG);
    if (el.matches(headings)) el.id = id;
  }
}

// The check boxes marked writes for task lists stay, as boxes nobody can tick.
function keepOnlyTaskBoxes(body: DocumentFragment): void {
  for (const input of body.querySelectorAll("input")) {
    if (input.getAttribute("type")?.toLowerCase() === "checkbox" && input.hasAttribute("disabled")) {
      input.setAttribute("disabled", "");
    } else {
      input.remove();
    }
  }
}

function resolvePictures(body: DocumentFragment, folder: string): void {
  for (const img of body.querySelectorAll("img")) {
    const src = img.getAttribute("src");
    if (src && !isAbsoluteUrl(src)) img.setAttribute("src", assetUrl(resolvePath(folder, src)));
  }
}
