// The shared frame of the word-processor viewers.
export { PagedDocumentHost, type PageRender } from "./PagedDocumentHost";
export { PAGED_PARAGRAPH_LIMIT, restNote } from "./rest";
