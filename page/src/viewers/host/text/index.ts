// The plain-text view and its counts, for every viewer that shows text.
export { PlainTextView } from "./PlainTextView";
export { useTextCounts } from "./useTextCounts";
