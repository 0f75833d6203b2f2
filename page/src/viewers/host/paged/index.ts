// The shared frame of the word-processor viewers.
export { PagedDocumentHost, type PageRender } from "./PagedDocumentHost";
