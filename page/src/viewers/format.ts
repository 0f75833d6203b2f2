// Sizes and counts as the status bar and the viewers show them.

/** "512 bytes", "1.5 KB", "12.0 MB". */
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

let numbers = new Intl.NumberFormat();

/** Replaces the number format (tests pin the locale with it); returns the previous one. */
export function setNumberFormat(format: Intl.NumberFormat): Intl.NumberFormat {
  const previous = numbers;
  numbers = format;
  return previous;
}

/** "1 word", "1,234 words", "0 rows". */
export function formatCount(n: number, unit: string, plural = unit + "s"): string {
  return `${numbers.format(n)} ${n === 1 ? unit : plural}`;
}
