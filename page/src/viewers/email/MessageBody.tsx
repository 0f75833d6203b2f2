import { useEffect, useRef } from "react";
import { cleanMessageHtml, heldSvgPictures, opener, showCheckedSvgPictures } from "../host";
import { base64OfBytes } from "../host/base64";
import { placeAutoDirection } from "../host/direction";
import { mapContentIds } from "./contentIds";
import { followLink } from "./links";
import { bareContentId, type Attachment } from "./message";

// The body's own look inside its shadow root, whatever the program's theme.
const BODY_STYLE = `
:host { display: block; }
.mail-body { color: #1d1d1f; background: #fff; padding: 20px; font: 15px/1.5 system-ui, sans-serif; overflow-wrap: anywhere; }
.mail-body img { max-width: 100%; height: auto; }
.mail-held { display: inline-block; min-width: 24px; min-height: 24px; background: rgba(127, 127, 127, 0.15); }
.mail-text { white-space: pre-wrap; font: inherit; margin: 0; unicode-bidi: plaintext; text-align: start; }
a { color: #0b63d1; }
`;

// The page takes no pictures from the web; a body whose reader asked for them
// is shown in a frame whose own policy takes them and runs no script.
const PICTURES_FRAME = "/pictures-frame.html";

const openOutside = (url: string) => {
  opener.openUrl(url).catch((e: unknown) => console.error(`Could not open ${url}: ${String(e)}`));
};

interface MessageBodyProps {
  html: string | undefined;
  text: string | undefined;
  attachments: readonly Attachment[];
  remote: boolean;
  /** How many elements had references to the web held back. */
  onHeld: (count: number) => void;
}

/** The message's body in a shadow root of its own, cleaned before it is attached. */
export function MessageBody({ html, text, attachments, remote, onHeld }: MessageBodyProps) {
  const hostRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const host = hostRef.current!;
    const shadow = host.shadowRoot ?? host.attachShadow({ mode: "open" });
    const created: string[] = [];
    const parts = new Map<string, string>();
    for (const a of attachments) {
      if (!a.contentId || typeof a.content === "string") continue;
      // An SVG part goes to the SVG door as inline data, held by cleaning like any SVG.
      if (/^\s*image\/svg\+xml\s*(?:;|$)/i.test(a.mimeType)) {
        parts.set(
          bareContentId(a.contentId),
          `data:image/svg+xml;base64,${base64OfBytes(new Uint8Array(a.content as ArrayBuffer))}`,
        );
        continue;
      }
      const url = URL.createObjectURL(new Blob([a.content as BlobPart], { type: a.mimeType }));
      created.push(url);
      parts.set(bareContentId(a.contentId), url);
    }
    const body = document.createElement("div");
    body.className = "mail-body";
    let held = 0;
    if (html !== undefined) {
      const cleaned = cleanMessageHtml(html, {
        remote,
        prepare: (root) => {
          mapContentIds(root, parts);
          placeAutoDirection(root);
        },
        holdPicture: (img) => img.classList.add("mail-held"),
      });
      body.append(cleaned.root);
      held = cleaned.held;
    } else {
      const pre = document.createElement("pre");
      pre.className = "mail-text";
      pre.textContent = text ?? "";
      body.append(pre);
    }
    const onLink = (event: Event) => followLink(event as MouseEvent, openOutside);
    const show = (root: Document | ShadowRoot) => {
      // The frame's document is of another window: no instanceof.
      const isDocument = root.nodeType === Node.DOCUMENT_NODE;
      const owner = isDocument ? (root as Document) : document;
      const style = owner.createElement("style");
      style.textContent = BODY_STYLE;
      const shown = owner.importNode(body, true);
      if (isDocument) {
        (root as Document).head.replaceChildren(style);
        (root as Document).body.replaceChildren(shown);
      } else root.replaceChildren(style, shown);
      root.addEventListener("click", onLink);
      root.addEventListener("auxclick", onLink);
      const stopPictures = showCheckedSvgPictures(heldSvgPictures(root));
      return () => {
        root.removeEventListener("click", onLink);
        root.removeEventListener("auxclick", onLink);
        stopPictures();
      };
    };
    let undo: () => void = () => {};
    let sizer: ResizeObserver | undefined;
    if (remote && html !== undefined) {
      const frame = document.createElement("iframe");
      frame.className = "mail-frame";
      frame.title = "Message";
      frame.setAttribute("sandbox", "allow-same-origin allow-scripts");
      const fill = () => {
        const inner = frame.contentDocument;
        if (!inner) return;
        if (!inner.documentElement) inner.append(inner.createElement("html"));
        if (!inner.head) inner.documentElement.append(inner.createElement("head"));
        if (!inner.body) inner.documentElement.append(inner.createElement("body"));
        undo();
        undo = show(inner);
        const fit = () => (frame.style.height = `${inner.documentElement.scrollHeight}px`);
        fit();
        sizer?.disconnect();
        if (typeof ResizeObserver !== "undefined") {
          sizer = new ResizeObserver(fit);
          sizer.observe(inner.body);
        }
      };
      frame.addEventListener("load", fill);
      frame.src = PICTURES_FRAME;
      frame.style.cssText = "display: block; width: 100%; border: 0;";
      // The frame stands beside the shadow root's slot, where it is shown.
      const style = document.createElement("style");
      style.textContent = ":host { display: block; }";
      shadow.replaceChildren(style, document.createElement("slot"));
      host.replaceChildren(frame);
    } else {
      host.replaceChildren();
      undo = show(shadow);
    }
    onHeld(held);
    return () => {
      undo();
      sizer?.disconnect();
      for (const url of created) URL.revokeObjectURL(url);
    };
  }, [html, text, attachments, remote, onHeld]);

  return <div className="mail-host" ref={hostRef} />;
}
