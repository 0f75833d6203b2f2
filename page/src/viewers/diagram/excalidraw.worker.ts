// Reads an Excalidraw scene off the page thread: the whole JSON is parsed
// here and only the elements that will be drawn go back to the page.
import { readExcalidrawScene, type SceneReply } from "./excalidraw";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<string>) => void) | null;
  postMessage(reply: SceneReply): void;
};

scope.onmessage = ({ data }) => {
  try {
    scope.postMessage({ scene: readExcalidrawScene(data) });
  } catch (error) {
    scope.postMessage({ error: error instanceof Error ? error.message : String(error) });
  }
};
