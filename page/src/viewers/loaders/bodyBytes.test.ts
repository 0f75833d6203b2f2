import { describe, expect, it } from "vitest";
import { bodyBytes } from "./bodyBytes";

function response(chunks: number[][], length: string | null): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const c of chunks) controller.enqueue(new Uint8Array(c));
      controller.close();
    },
  });
  return new Response(body, { headers: length === null ? {} : { "content-length": length } });
}

describe("bodyBytes", () => {
  it.each([
    ["the announced length in chunks", [[1, 2], [3], [4, 5]], "5"],
    ["fewer bytes than announced", [[1, 2], [3]], "5"],
    [
      "more bytes than announced",
      [
        [1, 2],
        [3, 4, 5],
      ],
      "2",
    ],
    ["no length", [[1], [2, 3]], null],
    ["nothing", [], "0"],
  ])("reads %s", async (_, chunks, length) => {
    const bytes = await bodyBytes(response(chunks, length));
    expect([...new Uint8Array(bytes)]).toEqual(chunks.flat());
    expect(bytes.byteLength).toBe(chunks.flat().length);
  });
});
