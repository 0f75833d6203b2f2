// Cleaning a document's HTML before it is shown.
export { ACTIVE_TAGS, cleanHtml } from "../html/sanitize";
export { cleanMessageHtml } from "../html/sanitize";
// Holding back every address a document's own tree refers to outside the program.
export { restrictReferences } from "../html/sanitize";
export { cssIsLocal } from "../html/urlPolicy";
