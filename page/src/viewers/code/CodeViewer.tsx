import { TextWrap } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { IconButton } from "../../ground/kit";
import {
  formatCount,
  LoadedView,
  useDocumentText,
  useViewerStats,
  useViewState,
  type ViewerProps,
  ViewerToolbar,
} from "../host";
import { useTextCounts } from "../host/text";
import { CodeView } from "./CodeView";
import { COLOUR_LIMIT, languageFor, prepareColours, useColourScheme } from "../host/colour";
import { JsonTree } from "./JsonTree";
import { parseJson, type JsonParse } from "./json";
import { parseInWorker, type TreeParse } from "./jsonWorker";

type JsonView = "tree" | "text";

/** Source and configuration files, coloured, with a tree for .json. */
export default function CodeViewer({ doc }: ViewerProps) {
  const loaded = useDocumentText(doc);
  const text = loaded.state === "ready" ? loaded.value : undefined;
  const [wrap, setWrap] = useViewState(doc, "wrap", false);
  const [jsonView, setJsonView] = useViewState<JsonView>(doc, "json-view", "tree");
  const isJson = doc.ext === "json";
  const parsed = useJsonParse(isJson ? text : undefined);
  const lines = useLineCount(text, isJson, parsed);
  useViewerStats(doc, [lines !== undefined && formatCount(lines, "line")]);
  const tree = isJson && jsonView === "tree" && parsed?.ok === true;
  // A tree still being parsed shows the loading message, not the text first.
  const parsing = isJson && jsonView === "tree" && text !== undefined && parsed === undefined;
  const lang = languageFor(doc.ext);
  const scheme = useColourScheme();
  // The grammar loads while the shell reads the text.
  const colours = lang !== undefined && doc.size <= COLOUR_LIMIT && !(isJson && jsonView === "tree");
  useEffect(() => {
    if (colours && lang) prepareColours(lang, scheme);
  }, [colours, lang, scheme]);

  return (
    <>
      <ViewerToolbar>
        {isJson && <ViewChoice parsed={parsed} view={tree ? "tree" : "text"} onChoose={setJsonView} />}
        {!tree && (
          <IconButton
            className="code-toggle"
            icon={TextWrap}
            label="Wrap lines"
            aria-pressed={wrap}
            data-tooltip={wrap ? "Don't wrap lines" : "Wrap lines"}
            onClick={() => setWrap(!wrap)}
          />
        )}
      </ViewerToolbar>
      <LoadedView loaded={parsing ? { state: "loading" } : loaded}>
        {(text) =>
          tree && parsed?.ok ? (
            <JsonTree value={parsed.value} fetch={parsed.fetch} />
          ) : (
            <CodeView text={text} lang={lang} wrap={wrap} label={doc.name} />
          )
        }
      </LoadedView>
    </>
  );
}

// Texts longer than this are parsed in a worker that keeps the tree: the parse
// holds the page for seconds, and so would copying the whole tree back.
const WORKER_JSON_CHARS = 2 * 1024 * 1024;

/** The JSON text parsed in a task of its own, so reading a large file and drawing its tree do not add up. */
function useJsonParse(text: string | undefined): TreeParse | undefined {
  const [parsed, setParsed] = useState<{ text: string; result: TreeParse }>();
  useEffect(() => {
    if (text === undefined) return;
    if (text.length > WORKER_JSON_CHARS) {
      const job = parseInWorker(text);
      let live = true;
      void job.promise.then((result) => live && setParsed({ text, result }));
      return () => {
        live = false;
        job.cancel();
      };
    }
    const timer = setTimeout(() => setParsed({ text, result: parseJson(text) }));
    return () => clearTimeout(timer);
  }, [text]);
  return text !== undefined && parsed?.text === text ? parsed.result : undefined;
}

/**
 * The text's line count: a JSON text parsed in a worker has it counted there,
 * the text posted to one worker, not two.
 */
function useLineCount(text: string | undefined, isJson: boolean, parsed: TreeParse | undefined): number | undefined {
  const inWorker = isJson && text !== undefined && text.length > WORKER_JSON_CHARS;
  const counted = useTextCounts(inWorker && (parsed === undefined || parsed.lines !== undefined) ? undefined : text);
  // The count of the earlier text stays until the new one is in.
  const last = useRef<number>(undefined);
  const lines = inWorker ? (parsed?.lines ?? (parsed ? counted?.lines : undefined)) : counted?.lines;
  if (lines !== undefined) last.current = lines;
  return lines ?? last.current;
}

function ViewChoice({
  parsed,
  view,
  onChoose,
}: {
  parsed: JsonParse | undefined;
  view: JsonView;
  onChoose: (view: JsonView) => void;
}) {
  const invalid = parsed?.ok === false ? parsed.message : undefined;
  const group = useId();
  return (
    <div className="segmented code-view-choice" role="radiogroup" aria-label="View">
      <label
        className={invalid !== undefined ? "code-disabled" : undefined}
        data-tooltip={invalid !== undefined ? `Not valid JSON: ${invalid}` : undefined}
        data-placement="bottom"
      >
        <input
          type="radio"
          name={group}
          checked={view === "tree"}
          disabled={parsed?.ok !== true}
          onChange={() => onChoose("tree")}
        />
        Tree
      </label>
      <label>
        <input type="radio" name={group} checked={view === "text"} onChange={() => onChoose("text")} />
        Text
      </label>
    </div>
  );
}
