import { useEffect, useMemo, useRef, useState } from "react";
import {
  type DocumentInfo,
  formatCount,
  LoadedView,
  LoadingMessage,
  useDocumentBytes,
  useSelectWithin,
  useViewerStats,
  useViewState,
  ViewerMessage,
  type ViewerProps,
} from "../host";
import { FONT_TOO_LARGE, fontTitle, readFontFacts, unpacksPast } from "./tables";
import "./font.css";

const DEFAULT_SAMPLE = "The quick brown fox jumps over the lazy dog.";
const SIZES = [12, 18, 24, 36, 48, 72];
const GLYPH_LINES = ["ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789 .,:;!?&@#%()[]{}"];
const FAILED = "This font could not be loaded. The file may be damaged or in a format this system can't use.";

// Each viewer installs its font under a family of its own.
let families = 0;

export default function FontViewer({ doc }: ViewerProps) {
  const loaded = useDocumentBytes(doc);
  return (
    <LoadedView loaded={loaded}>
      {(bytes) =>
        // Checked before the engine or the page unpacks anything.
        unpacksPast(new Uint8Array(bytes)) ? (
          <ViewerMessage message={FONT_TOO_LARGE} />
        ) : (
          <FontSpecimen doc={doc} bytes={bytes} />
        )
      }
    </LoadedView>
  );
}

type Install = { bytes: ArrayBuffer; ok: boolean };

/** Adds the font to the page's font set while the specimen shows it. */
function useInstalledFace(family: string, bytes: ArrayBuffer): Install | null {
  const [installed, setInstalled] = useState<Install | null>(null);
  useEffect(() => {
    let cancelled = false;
    const face = new FontFace(family, bytes.slice(0));
    face.load().then(
      () => {
        if (cancelled) return;
        document.fonts.add(face);
        setInstalled({ bytes, ok: true });
      },
      () => !cancelled && setInstalled({ bytes, ok: false }),
    );
    return () => {
      cancelled = true;
      document.fonts.delete(face);
    };
  }, [family, bytes]);
  return installed?.bytes === bytes ? installed : null;
}

function FontSpecimen({ doc, bytes }: { doc: DocumentInfo; bytes: ArrayBuffer }) {
  const [family] = useState(() => `kelvara-font-${families++}`);
  const [sample, setSample] = useViewState(doc, "sample", DEFAULT_SAMPLE);
  const facts = useMemo(() => readFontFacts(new Uint8Array(bytes)), [bytes]);
  const installed = useInstalledFace(family, bytes);
  const specimen = useRef<HTMLDivElement>(null);
  useSelectWithin(specimen);
  useViewerStats(doc, [facts.glyphs !== undefined && formatCount(facts.glyphs, "glyph"), facts.version]);

  if (!installed) return <LoadingMessage />;
  if (!installed.ok) return <ViewerMessage message={FAILED} />;
  const inFont = { fontFamily: `"${family}", system-ui` };
  const meta = [facts.style, doc.ext.toUpperCase(), facts.version].filter(Boolean).join(" · ");
  return (
    <div ref={specimen} className="font-specimen">
      <header className="font-head">
        <h1 style={inFont}>{fontTitle(facts, doc.name)}</h1>
        <p>{meta}</p>
      </header>
      <section className="font-glyphs" style={inFont}>
        {GLYPH_LINES.map((line) => (
          <p key={line}>{line}</p>
        ))}
      </section>
      <label className="font-sample-label">
        Sample text
        <input type="text" spellCheck={false} value={sample} onChange={(event) => setSample(event.target.value)} />
      </label>
      <section className="font-sizes">
        {SIZES.map((size) => (
          <div key={size} className="font-size-row">
            <span className="font-size-label">{size}</span>
            <p style={{ ...inFont, fontSize: `${size}px` }}>{sample || DEFAULT_SAMPLE}</p>
          </div>
        ))}
      </section>
      {facts.copyright && <p className="font-copyright">{facts.copyright}</p>}
    </div>
  );
}
