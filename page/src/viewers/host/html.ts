// Cleaning a document's HTML before it is shown.
export { cleanHtml } from "../html/sanitize";
export { cleanMessageHtml } from "../html/sanitize";
