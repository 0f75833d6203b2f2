import type { ViewerProps } from "../host";
import { PagedDocumentHost } from "../host/paged";
import { renderDocx } from "./render";

export default function WordViewer(props: ViewerProps) {
  return <PagedDocumentHost {...props} render={renderDocx} />;
}
