import { describe, expect, it } from "vitest";
import { fromWire, hasLongInteger, JsonNumber, parseJson, parseJsonWire } from "./json";

describe("hasLongInteger", () => {
  it.each([
    ['{"id": 1234567890123456}', true],
    ["12345678901234567890", true],
    ["[1,9007199254740993]", true],
    ["123456789012345", false],
    ["0.12345678901234567", false],
    ["12345678901234567.5", false],
    ["12345678901234567e3", false],
    ["12345678901234567E3", false],
    ['"a.12345678901234567"', false],
    ["[1.5, 12345678901234567, 2]", true],
    ["", false],
  ])("%s: %s", (text, expected) => {
    expect(hasLongInteger(text)).toBe(expected);
  });

  it("lets a long integer keep its digits where the engine gives each value's source", () => {
    const parsed = parseJson('{"big": 12345678901234567890, "small": 12}');
    expect(parsed.ok).toBe(true);
    const value = (parsed as { value: { big: unknown; small: unknown } }).value;
    expect(value.small).toBe(12);
    if (value.big instanceof JsonNumber) expect(value.big.source).toBe("12345678901234567890");
  });
});

describe("a parse handed over from a worker", () => {
  it.each([
    '{"big": 12345678901234567890, "list": [1, 98765432109876543210, {"source": "x"}], "n": 1.5}',
    "[]",
    '"text"',
    "{bad",
    "[1,]",
  ])("reads as the page's own parse: %s", (text) => {
    expect(fromWire(structuredClone(parseJsonWire(text)))).toStrictEqual(parseJson(text));
  });

  it("gives kept numbers back their class, and only them", () => {
    const parsed = fromWire(structuredClone(parseJsonWire('{"big": 12345678901234567890, "o": {"source": "1"}}')));
    const value = (parsed as { value: { big: unknown; o: unknown } }).value;
    const own = parseJson('{"big": 12345678901234567890}') as { value: { big: unknown } };
    expect(value.big).toStrictEqual(own.value.big);
    expect(value.o).not.toBeInstanceOf(JsonNumber);
  });

  it("makes each listed object a JsonNumber after the copy", () => {
    const kept = { source: "12345678901234567890" };
    const wire = structuredClone({ ok: true as const, value: [kept, { source: "2" }], numbers: [kept] });
    const value = (fromWire(wire) as { value: unknown[] }).value;
    expect(value[0]).toBeInstanceOf(JsonNumber);
    expect((value[0] as JsonNumber).source).toBe("12345678901234567890");
    expect(value[1]).not.toBeInstanceOf(JsonNumber);
  });
});
