import type { ViewerProps } from "../host";
import { PagedDocumentHost } from "../host/paged";
import styles from "./odt.css?inline";
import { renderOdt } from "./render";

export default function OdtViewer(props: ViewerProps) {
  return <PagedDocumentHost {...props} render={renderOdt} css={styles} />;
}
