import { describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";

const fake = installFakeShell("pop-1700000000000");
const bridge = await import("./index");

describe("bridge inside the shell", () => {
  it("knows it runs in the shell and its label", () => {
    expect(bridge.inShell).toBe(true);
    expect(bridge.windowLabel()).toBe("pop-1700000000000");
  });

  it("hands bytes and headers through and rejects with the shell's text", async () => {
    fake.reset();
    fake.answer("save_part", 12);
    fake.fail("nope", "Command nope not found");
    const bytes = new Uint8Array([1, 2]);
    await expect(bridge.invoke("save_part", bytes, { headers: { "x-name": "a.pdf" } })).resolves.toBe(12);
    expect(fake.calls[0]).toEqual({ cmd: "save_part", args: bytes, opts: { headers: { "x-name": "a.pdf" } } });
    // @ts-expect-error: a name outside the command table fails the type check
    await expect(bridge.invoke("nope")).rejects.toBe("Command nope not found");
  });

  const opts = {
    url: "index.html",
    title: "a.pdf",
    width: 640,
    height: 520,
    minWidth: 400,
    minHeight: 300,
    x: 10,
    y: 20,
  };
  it.each([
    {
      name: "setTitle",
      run: () => bridge.currentWindow().setTitle("a.pdf"),
      cmd: "plugin:window|set_title",
      args: { value: "a.pdf" },
    },
    {
      name: "setTheme(null)",
      run: () => bridge.currentWindow().setTheme(null),
      cmd: "plugin:window|set_theme",
      args: { value: null },
    },
    { name: "setFocus", run: () => bridge.currentWindow().setFocus(), cmd: "plugin:window|set_focus", args: undefined },
    {
      name: "setAlwaysOnTop",
      run: () => bridge.currentWindow().setAlwaysOnTop(true),
      cmd: "plugin:window|set_always_on_top",
      args: { value: true },
    },
    { name: "close", run: () => bridge.currentWindow().close(), cmd: "plugin:window|close", args: undefined },
    {
      name: "createWindow",
      run: () => bridge.createWindow("pop-1", opts),
      cmd: "plugin:webview|create_webview_window",
      args: { label: "pop-1", ...opts },
    },
    {
      name: "emitTo",
      run: () => bridge.emitTo("main", "open-paths", ["/a"]),
      cmd: "plugin:event|emit_to",
      args: { target: "main", event: "open-paths", payload: ["/a"] },
    },
    {
      name: "openFiles",
      run: () => bridge.dialog.openFiles(),
      cmd: "plugin:dialog|open",
      args: { multiple: true, directory: false },
    },
    {
      name: "message",
      run: () => bridge.dialog.message("Hi", { buttons: "OkCancel" }),
      cmd: "plugin:dialog|message",
      args: { message: "Hi", buttons: "OkCancel" },
    },
    {
      name: "openUrl",
      run: () => bridge.opener.openUrl("https://x.example/"),
      cmd: "plugin:opener|open_url",
      args: { url: "https://x.example/" },
    },
    {
      name: "revealItemInDir",
      run: () => bridge.opener.revealItemInDir("/a/b.pdf"),
      cmd: "plugin:opener|reveal_item_in_dir",
      args: { path: "/a/b.pdf" },
    },
    {
      name: "writeText",
      run: () => bridge.clipboard.writeText("x y"),
      cmd: "plugin:clipboard-manager|write_text",
      args: { text: "x y" },
    },
    { name: "version", run: () => bridge.app.version(), cmd: "plugin:app|version", args: undefined },
    { name: "restart", run: () => bridge.process.restart(), cmd: "plugin:process|restart", args: undefined },
    { name: "check", run: () => bridge.updater.check(), cmd: "plugin:updater|check", args: undefined },
  ])("$name calls $cmd", async ({ run, cmd, args }) => {
    fake.reset();
    fake.answer(cmd, "answer");
    await expect(run()).resolves.toBe("answer");
    expect(fake.calls).toEqual([{ cmd, args, opts: undefined }]);
  });

  it("downloadAndInstall passes the rid and the progress handler as onEvent", async () => {
    fake.reset();
    const onEvent = vi.fn();
    fake.answer("plugin:updater|download_and_install", (args: { onEvent: (e: unknown) => void; rid: number }) => {
      args.onEvent({ event: "Finished" });
      return args.rid === 7 ? null : "wrong rid";
    });
    await expect(bridge.updater.downloadAndInstall(7, onEvent)).resolves.toBeNull();
    expect(onEvent).toHaveBeenCalledWith({ event: "Finished" });
  });

  it("listen resolves to an unlisten; once stops after the first event", async () => {
    fake.reset();
    const seen: unknown[] = [];
    const stop = await bridge.listen<string[]>("open-paths", (e) => seen.push(e.payload));
    await bridge.once("files-opened", (e) => seen.push(e.event));
    expect([fake.emit("open-paths", ["/a"]), fake.emit("files-opened", null), fake.emit("files-opened", null)]).toEqual(
      [1, 1, 0],
    );
    stop();
    expect(fake.emit("open-paths", ["/b"])).toBe(0);
    expect(seen).toEqual([["/a"], "files-opened"]);
  });

  it("onDragDrop hands kind and paths, leave with none", async () => {
    fake.reset();
    const drops: unknown[] = [];
    await bridge.onDragDrop((e) => drops.push(e));
    fake.emit("drag-drop", { kind: "enter", paths: ["/a.txt"], position: { x: 1, y: 2 } });
    fake.emit("drag-drop", { kind: "leave" });
    expect(drops).toEqual([
      { kind: "enter", paths: ["/a.txt"] },
      { kind: "leave", paths: [] },
    ]);
  });
});

describe("bridge outside the shell", () => {
  it("rejects commands with a plain text and makes listening a no-op", async () => {
    fake.uninstall();
    vi.resetModules();
    const outside = await import("./index");
    expect(outside.inShell).toBe(false);
    expect(outside.windowLabel()).toBe("main");
    await expect(outside.invoke("support_details")).rejects.toBe(outside.NOT_IN_SHELL);
    await expect(outside.currentWindow().setTitle("x")).rejects.toBe(outside.NOT_IN_SHELL);
    const stop = await outside.listen("open-paths", () => {});
    expect(stop).toBeTypeOf("function");
    expect(outside.mediaUrl("/a.webm")).toBe("");
  });
});
