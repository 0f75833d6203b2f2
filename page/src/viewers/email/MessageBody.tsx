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
    const style = document.createElement("style");
    style.textContent = BODY_STYLE;
    shadow.replaceChildren(style, body);
    const stopPictures = showCheckedSvgPictures(heldSvgPictures(shadow));
    const onLink = (event: Event) => followLink(event as MouseEvent, openOutside);
    shadow.addEventListener("click", onLink);
    shadow.addEventListener("auxclick", onLink);
    onHeld(held);
    return () => {
      shadow.removeEventListener("click", onLink);
      shadow.removeEventListener("auxclick", onLink);
      for (const url of created) URL.revokeObjectURL(url);
      stopPictures();
    };
  }, [html, text, attachments, remote, onHeld]);

  return <div className="mail-host" ref={hostRef} />;
}
