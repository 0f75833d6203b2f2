// Lists and unpacks one archive off the page thread, so inflating a large
// or hostile file stalls no pane.
import { archiveServer, type ArchiveReply, type ArchiveRequest } from "./serve";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ArchiveRequest>) => void) | null;
  postMessage(reply: ArchiveReply, transfer: Transferable[]): void;
};

const serve = archiveServer();
scope.onmessage = ({ data }) => {
  const { reply, transfer } = serve(data);
  scope.postMessage(reply, transfer);
};
