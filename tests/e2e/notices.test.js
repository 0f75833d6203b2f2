// Release notes and announcements from the loopback stand-in of the product
// site, and the title-bar setting: what shows once, what stays dismissed.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import {
  launch,
  newHome,
  removeProfile,
  sleep,
  waitFor,
} from "./lib/harness.js";
import { installCapture, readLines } from "./lib/fixtures.js";
import { SITE, startStandIn } from "./fixtures/stand_in.js";

const T = { timeout: 180000 };

async function quitKeeping(k) {
  fs.rmSync(path.join(k.home.run, "status"), { force: true });
  await k.fire("quit_app");
  await k.waitForExit();
  await k.close({ keepHome: true });
}

// The capture desktop entry also takes http addresses (the test site is plain http).
function installUrlLogger(home) {
  const log = installCapture(home);
  const entry = path.join(
    home.env.XDG_DATA_HOME,
    "applications",
    "capture.desktop",
  );
  fs.writeFileSync(
    entry,
    fs
      .readFileSync(entry, "utf8")
      .replace("MimeType=", "MimeType=x-scheme-handler/http;"),
  );
  fs.appendFileSync(
    path.join(home.env.XDG_CONFIG_HOME, "mimeapps.list"),
    "x-scheme-handler/http=capture.desktop\n",
  );
  return log;
}

// Waits until the page has asked the site for `file` `count` times in all.
const asked = (standIn, file, count) =>
  waitFor(
    () => standIn.log.filter((r) => r.path === `/${file}`).length >= count,
    `request ${count} for ${file}`,
  );

// Starts the program again on `home` and waits until its page has asked for
// the announcements, and a moment more for anything they would show.
async function relaunchSettled(standIn, home) {
  // Counted before the start: the page may ask before launch() returns.
  const sinceAsked = standIn.log.filter((r) => r.path === "/offers.json").length;
  const k = await launch({ home });
  await asked(standIn, "offers.json", sinceAsked + 1);
  await sleep(1500);
  return k;
}

describe("site notices", T, () => {
  let standIn;
  const homes = [];
  before(async () => {
    standIn = await startStandIn();
  });
  after(async () => {
    await standIn?.stop();
    for (const h of homes) removeProfile(h.root);
  });

  test(
    'the notes of a new version open once, cleaned, and stay closed after "Got it"',
    T,
    async () => {
      const home = newHome();
      homes.push(home);
      const capture = installUrlLogger(home);
      let k = await launch({ home });
      const version = (await k.invoke("plugin:app|version")).value;
      assert.equal(
        await k.storeSetting("preview.whatsNewSeen", JSON.stringify("0.0.9")),
        true,
      );
      await quitKeeping(k);

      standIn.setMode({ rss: { version } });
      k = await launch({ home, env: { TZ: "UTC" } });
      try {
        await waitFor(
          () =>
            k.script(`return !!document.querySelector('section.whats-new')`),
          "the dialog",
        );
        const seen =
          await k.script(`const d = document.querySelector('section.whats-new');
        const body = d.querySelector('.whats-new-body');
        const attrs = [...body.querySelectorAll('*')].flatMap((e) => e.getAttributeNames());
        const r = d.getBoundingClientRect();
        return { meta: d.querySelector('.whats-new-meta').textContent, title: d.querySelector('h2').textContent,
          off: [r.x + r.width / 2 - innerWidth / 2, r.y + r.height / 2 - innerHeight / 2].map(Math.round),
          scripts: body.querySelectorAll('script').length, on: attrs.filter((a) => a.startsWith('on')).length,
          bad: /javascript:|data:/.test(body.innerHTML), href: body.querySelector('a[href]')?.getAttribute('href') }`);
        // Centred in the window.
        assert.ok(seen.off.every((d) => Math.abs(d) <= 2), `off centre by ${seen.off}`);
        delete seen.off;
        assert.deepEqual(seen, {
          meta: "What's new · May 1, 2025",
          title: `${version}: Sharper pages`,
          scripts: 0,
          on: 0,
          bad: false,
          href: `${SITE}/docs/x`,
        });
        const before = await k.script("return location.href");
        await k.script(
          `document.querySelector('.whats-new-body a[href]').click(); return 1;`,
        );
        await waitFor(
          () => readLines(capture).includes(`${SITE}/docs/x`),
          "the link in the capture log",
        );
        assert.equal(await k.script("return location.href"), before);
        await k.script(
          `[...document.querySelectorAll('.whats-new-foot button')].find((b) => b.textContent === 'Got it').click(); return 1;`,
        );
        await waitFor(
          () => k.script(`return !document.querySelector('section.whats-new')`),
          "the dialog to close",
        );
        assert.equal(
          await k.setting("preview.whatsNewSeen"),
          JSON.stringify(version),
        );
        await quitKeeping(k);

        k = await relaunchSettled(standIn, home);
        assert.equal(
          await k.script(
            `return !!document.querySelector('section.whats-new')`,
          ),
          false,
        );
        // The menu row opens it again.
        await k.script(
          `document.querySelector('.sidebar-footer button.footer-block').click(); return 1;`,
        );
        await waitFor(
          () =>
            k.script(`const row = [...document.querySelectorAll('.footer-menu button.row')]
            .find((b) => b.textContent === "What's new"); if (!row) return false; row.click(); return true;`),
          'the "What\'s new" row',
        );
        await waitFor(
          async () =>
            (await k.script(
              `return document.querySelector('section.whats-new h2')?.textContent ?? null`,
            )) === `${version}: Sharper pages`,
          "the notes from the menu",
        );
        await k.close();
      } catch (e) {
        e.message += `\n${k.logs()}`;
        await k.close();
        throw e;
      }
    },
  );

  test(
    "an announcement bar dismissed stays dismissed after a restart",
    T,
    async () => {
      standIn.setMode({
        rss: null,
        offers: [
          {
            id: "spring",
            style: "bar",
            title: "Spring news",
            message: "Faster pages",
            action: { label: "Read", url: "https://example.org/spring" },
          },
        ],
      });
      const home = newHome();
      homes.push(home);
      let k = await launch({ home });
      try {
        const bar = await waitFor(
          () =>
            k.script(`const b = document.querySelector('section.announce-bar[aria-label=Announcement]');
            const next = b?.nextElementSibling;
            return b && { text: b.textContent, afterHeader: b.previousElementSibling?.matches('header.headerbar') ?? false,
              gap: next ? Math.round(next.getBoundingClientRect().top - b.getBoundingClientRect().bottom) : 0 }`),
          "the announcement bar",
        );
        assert.match(
          bar.text,
          /Spring news.*Faster pages.*Read.*Remind me later/,
        );
        assert.equal(bar.afterHeader, true);
        assert.equal(bar.gap, 0, "no strip under the bar");
        await k.script(
          `document.querySelector('.announce-bar button[aria-label=Dismiss]').click(); return 1;`,
        );
        await waitFor(
          () => k.script(`return !document.querySelector('.announce-bar')`),
          "the bar to go",
        );
        assert.deepEqual(
          JSON.parse(await k.setting("preview.announcements")).dismissed,
          ["spring"],
        );
        await quitKeeping(k);

        k = await relaunchSettled(standIn, home);
        assert.equal(
          await k.script(
            `return !!document.querySelector('.announce-bar, .announce-card')`,
          ),
          false,
        );
        await k.close();
      } catch (e) {
        e.message += `\n${k.logs()}`;
        await k.close();
        throw e;
      }
    },
  );

  test(
    "the title-bar choice is written whole and kept across a restart",
    T,
    async () => {
      const home = newHome();
      homes.push(home);
      let k = await launch({ home });
      const file = path.join(home.data, "com.dornwick.kelvara", "window.json");
      assert.deepEqual(await k.invoke("title_bar_split", {}), {
        ok: true,
        value: false,
        json: "false",
      });
      assert.equal(
        (await k.invoke("set_title_bar_split", { split: true })).ok,
        true,
      );
      assert.equal(
        fs.readFileSync(file).toString("hex"),
        "7b0a20202273706c6974223a20747275650a7d",
      );
      assert.equal(
        (await k.invoke("set_title_bar_split", { split: "yes" })).ok,
        false,
      );
      assert.equal(fs.readFileSync(file, "utf8"), '{\n  "split": true\n}');
      await quitKeeping(k);
      k = await launch({ home });
      assert.equal((await k.invoke("title_bar_split", {})).value, true);
      fs.writeFileSync(file, '{"split":1}');
      assert.equal((await k.invoke("title_bar_split", {})).value, false);
      await k.close();
    },
  );
});
