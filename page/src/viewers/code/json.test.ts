import { describe, expect, it } from "vitest";
import { hasLongInteger, JsonNumber, parseJson } from "./json";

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
