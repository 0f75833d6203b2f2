// The sentence a failed PDF shows.
const byName: Record<string, string> = {
  PasswordException: "This PDF is locked with a password. Kelvara can't open locked PDFs yet.",
  InvalidPDFException: "This file is not a PDF, or it is damaged.",
  ResponseException: "Could not read this file.",
  MissingPDFException: "Could not read this file.",
};

export function openFailure(error: unknown): string {
  const name = (error as { name?: unknown } | null)?.name;
  if (typeof name === "string" && Object.hasOwn(byName, name)) return byName[name];
  const message = (error as { message?: unknown } | null)?.message;
  return `Could not open this PDF. ${typeof message === "string" && message ? message : String(error)}`;
}
