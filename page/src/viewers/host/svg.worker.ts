// Checks an SVG before the web view may parse it.
import { prepareSvg, type SvgPrepared } from "./svgPrepass";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ArrayBuffer>) => void) | null;
  postMessage(reply: SvgPrepared, transfer: Transferable[]): void;
};

scope.onmessage = ({ data }) => {
  const prepared = prepareSvg(new Uint8Array(data));
  scope.postMessage(prepared, "svg" in prepared ? [prepared.svg.buffer as ArrayBuffer] : []);
};
