import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, expect, it } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../../viewers/types";
import { fileName } from "../window/fileName";

const fake = installFakeShell();
const { App } = await import("../App");

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  localStorage.clear();
  fake.reset();
  fake.answer("take_opened_files", ["/f/notes.bin", "/f/report.bin"]);
  fake.answer("stat_document", (args: unknown) => {
    const { path } = args as { path: string };
    const doc: DocumentInfo = { path, name: fileName(path), ext: "bin", size: 4, modified: 0, isText: false };
    return doc;
  });
  fake.answer("document_modified", 0);
  fake.answer("plugin:window|set_title", null);
  fake.answer("plugin:window|set_theme", null);
  fake.answer("plugin:app|version", "0.2.1");
});

it("toggles the command menu with Ctrl+K and shows the chosen document", async () => {
  render(<App />);
  await settle();
  expect(document.querySelector(".title")).toHaveTextContent("notes.bin");
  expect(screen.getByRole("contentinfo", { name: "Document" })).toHaveTextContent("BIN file");

  fireEvent.keyDown(window, { key: "k", ctrlKey: true });
  expect(screen.getByRole("dialog", { name: "Command menu" })).toBeInTheDocument();
  fireEvent.keyDown(window, { key: "k", ctrlKey: true });
  expect(screen.queryByRole("dialog", { name: "Command menu" })).toBeNull();

  fireEvent.keyDown(window, { key: "k", ctrlKey: true });
  const input = screen.getByRole("combobox");
  fireEvent.change(input, { target: { value: "rep" } });
  fireEvent.keyDown(input, { key: "Enter" });
  expect(screen.queryByRole("dialog", { name: "Command menu" })).toBeNull();
  expect(document.querySelector(".title")).toHaveTextContent("report.bin");
});
