// Imported first: marks when the main script has been parsed and its
// modules begin to run.
if (typeof performance !== "undefined" && typeof performance.mark === "function")
  performance.mark("kelvara:main script parsed");
