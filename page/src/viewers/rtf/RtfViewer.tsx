import type { ViewerProps } from "../host";
import { PagedDocumentHost } from "../host/paged";
import { renderRtf } from "./render";
import styles from "./rtf.css?inline";

export default function RtfViewer(props: ViewerProps) {
  return <PagedDocumentHost {...props} render={renderRtf} css={styles} />;
}
