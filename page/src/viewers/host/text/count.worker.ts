import { countText } from "./counts";

// One text in, its counts out.
self.onmessage = (event: MessageEvent<string>) => {
  self.postMessage(countText(event.data));
};
