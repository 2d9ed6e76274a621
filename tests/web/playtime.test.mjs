// The grown-ups' controls over play in the browser: the child lock holds a close request behind
// the parental gate and takes what locks the browser offers, the daily limit brings the rest screen,
// and the week chart shows what was played, kept in IndexedDB across a reload. The gate's
// cool-downs run on the page's wall clock, which the tests move on instead of waiting.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { openGame, sharedBrowser } from "./harness.mjs";

const tablet = { width: 1024, height: 768, dpr: 2 };
const phoneTurned = { width: 844, height: 390, dpr: 3 };

const shared = sharedBrowser(before, after);

// A wrong answer to the gate: one tap on an answer that is not the sum (it locks the gate for a while).
async function answerWrong(game) {
  await game.page.waitForTimeout(500);  // the gate has faded in and takes presses
  const task = await game.find("/ParentalGates/Panel/Task", { tappable: false, filter: (n) => /=/.test(n.text || "") });
  const [, a, sign, b] = task.text.match(/(\d+)\s*([+-])\s*(\d+)/);
  const result = sign === "+" ? Number(a) + Number(b) : Number(a) - Number(b);
  const nodes = (await game.layout()).nodes;
  for (let i = 0; i < 4; ++i) {
    const button = nodes.find((n) => n.path.endsWith(`/Answers/Answer.${i}`));
    const label = nodes.find((n) => n.path.startsWith(button.path + "/") && /^\d+$/.test(n.text || ""));
    if (Number(label.text) !== result) return game.tap(button);
  }
  throw new Error("every answer is the sum");
}

// The gate's cool-downs after one and two wrong answers in a row (10 s, 30 s), and a little more.
const firstCoolDownMs = 10500;
const secondCoolDownMs = 30500;

// The page's clock, faked from the start: it runs as the real one does until a test jumps it.
const withClock = { init: (page) => page.clock.install() };
// The same from noon of a fixed day: a test of today's minutes never straddles a midnight, where
// what was played a minute ago is yesterday's.
const fromNoon = { init: (page) => page.clock.install({ time: new Date(2026, 5, 15, 12, 0, 0) }) };

// The settings card, through the gear and the gate.
async function openSettings(game) {
  await game.tap(await game.settled("/SettingsButton"));
  await game.answerGate();
  return game.settled("/SettingsPopup/Panel/ChildLock");
}

// With the lock on, a child's first touch (into a game and back) takes the page full screen.
async function firstTouchLocks(game) {
  await game.waitForLog(/ChildLock: on|Engine: kiosk on/);
  await game.tap(await game.find("/Buttons/Shadows"));
  await game.tap(await game.find("/MainMenu.Shadows/Back"));
  await game.find("/Buttons/Shadows");
  await game.page.waitForTimeout(500);
  assert.ok(await game.page.evaluate(() => !!document.fullscreenElement), "the first touch takes the page full screen");
}

test("child lock: leaving from the top menu asks the gate; a wrong answer stays, the right one leaves", async () => {
  const game = await openGame(shared.browser, shared.server.url + "?child-lock", tablet, withClock);
  // The first touch also arms the page's back button, as a child's first tap does.
  await firstTouchLocks(game);

  // Out of full screen on purpose: the gate asks, and a wrong answer goes back in.
  await game.page.evaluate(() => document.exitFullscreen());
  await game.find("/ParentalGates/Panel/Task", { tappable: false });
  await answerWrong(game);
  await game.page.waitForTimeout(1000);
  assert.ok(await game.page.evaluate(() => !!document.fullscreenElement), "a wrong answer takes the page back to full screen");
  await game.page.clock.fastForward(firstCoolDownMs);

  await game.page.evaluate(() => history.back());
  await game.waitForLog(/ChildLock: a close request waits for the gate/);
  await game.screenshot("tablet-child-lock-gate");
  await answerWrong(game);
  await game.page.waitForTimeout(1000);
  assert.equal(game.count(/Web: the game asked to quit/), 0, "a wrong answer keeps playing");
  await game.find("/Buttons/Shadows");
  // Past the second lock the gate asks again; a right answer is held.
  await game.page.clock.fastForward(secondCoolDownMs);

  await game.page.evaluate(() => history.back());
  await game.waitForLog(/ChildLock: a close request waits for the gate/, 2);
  await game.answerGate();
  await game.waitForLog(/Web: the game asked to quit/);
  assert.deepEqual(game.errors(), []);
  await game.page.context().close();
});

// Records each call to the Keyboard Lock and screen orientation APIs, which headless Chromium
// refuses or lacks, so the page's use of them shows.
function observeLocks() {
  window.tdLockCalls = [];
  const calls = window.tdLockCalls;
  Object.defineProperty(navigator, "keyboard", { configurable: true, value: {
    lock: (keys) => { calls.push(keys ? "keyboard.lock:" + keys.join(",") : "keyboard.lock"); return Promise.resolve(); },
    unlock: () => { calls.push("keyboard.unlock"); },
  } });
  Object.defineProperty(screen.orientation, "lock", { configurable: true, value: (o) => {
    calls.push("orientation.lock:" + o);
    return Promise.resolve();
  } });
  Object.defineProperty(screen.orientation, "unlock", { configurable: true, value: () => { calls.push("orientation.unlock"); } });
}

test("child lock: switched on in the settings, the page locks the keyboard and turns to landscape; off, it lets go", async () => {
  const game = await openGame(shared.browser, shared.server.url, tablet, { init: (page) => page.addInitScript(observeLocks) });
  const calls = () => game.page.evaluate(() => window.tdLockCalls.slice());
  await openSettings(game);
  assert.deepEqual(await calls(), [], "nothing is locked before the switch");

  await game.tap(await game.settled("/SettingsPopup/Panel/ChildLock"));
  await game.waitForLog(/ChildLock: on/);
  await game.page.waitForTimeout(500);
  assert.ok(await game.page.evaluate(() => !!document.fullscreenElement), "the tap on the switch takes the page full screen");
  const on = await calls();
  assert.ok(on.includes("keyboard.lock"), `the keyboard is locked (${on})`);
  assert.ok(on.includes("orientation.lock:landscape"), `the screen is held in landscape (${on})`);

  // Off needs the gate; then every lock is let go.
  await game.tap(await game.settled("/SettingsPopup/Panel/ChildLock"));
  await game.answerGate();
  await game.waitForLog(/ChildLock: off/);
  await game.page.waitForTimeout(500);
  const off = await calls();
  assert.ok(off.includes("keyboard.unlock") && off.includes("orientation.unlock"), `the locks are let go (${off})`);
  assert.ok(await game.page.evaluate(() => !document.fullscreenElement), "and the page leaves full screen");
  assert.deepEqual(game.errors(), []);
  await game.page.context().close();
});

test("child lock in a browser without Keyboard Lock or orientation lock: full screen and the gate still hold", async () => {
  const withoutLocks = () => {
    Object.defineProperty(navigator, "keyboard", { configurable: true, value: undefined });
    Object.defineProperty(screen.orientation, "lock", { configurable: true, value: undefined });
    Object.defineProperty(screen.orientation, "unlock", { configurable: true, value: undefined });
  };
  const game = await openGame(shared.browser, shared.server.url + "?child-lock", tablet,
    { init: (page) => page.addInitScript(withoutLocks) });
  await firstTouchLocks(game);
  await game.page.evaluate(() => history.back());
  await game.waitForLog(/ChildLock: a close request waits for the gate/);
  await game.answerGate();
  await game.waitForLog(/Web: the game asked to quit/);
  assert.deepEqual(game.errors(), []);
  await game.page.context().close();
});

test("daily limit: today's time played brings the rest screen; a grown-up adds ten minutes through the gate", async () => {
  const game = await openGame(shared.browser, shared.server.url, tablet, fromNoon);
  // Twenty minutes of Shadows today, as the game writes its record, kept in IndexedDB for the next visit.
  await game.page.evaluate(() => {
    const now = Math.floor(Date.now() / 1000);
    const session = { game: "Shadows", set: "element_set_1", start: now - 1260, end: now - 60, seconds: 1200, rounds: 9 };
    Module.FS.writeFile(Module.tdDataDir + "/playrecord.jsonl", JSON.stringify(session) + "\n");
  });
  // Twice: a copy already under way when the file was written ends first, without it.
  for (let i = 0; i < 2; ++i)
    await game.page.evaluate(() => new Promise((resolve) => { Module.onTdPersisted = resolve; Module.tdPersistFiles(); }));
  await game.start(shared.server.url);

  // Fifteen minutes a day: today's twenty are past it, so the games close at once.
  await openSettings(game);
  await game.tap(await game.settled("/SettingsPopup/Panel/DailyLimit"));
  await game.waitForLog(/PlayTime: today's 15 minutes are played; resting/);
  await game.tap(await game.settled("/SettingsPopup/Panel/Close"));
  const more = await game.settled("/RestScreen/MoreTime");
  await game.screenshot("tablet-rest-screen");

  // A child's tap where a game's button lies reaches nothing under the rest.
  const layout = await game.layout();
  const shadows = layout.nodes.find((n) => n.path.endsWith("/Buttons/Shadows"));
  await game.tap(shadows);
  await game.page.waitForTimeout(800);
  assert.ok(!(await game.layout()).nodes.some((n) => n.path.endsWith("/MainMenu.Shadows/Back") && n.tappable),
    "no game opens under the rest screen");

  await game.tap(more);
  await game.answerGate();
  await game.page.waitForTimeout(800);
  assert.ok(!(await game.layout()).nodes.some((n) => n.path.includes("/RestScreen")), "ten more minutes end the rest");
  await game.tap(await game.find("/Buttons/Shadows"));
  await game.find("/MainMenu.Shadows/Back");
  assert.deepEqual(game.errors(), []);
  await game.page.context().close();
});

test("week chart: a game played shows as today's bar, and stays after a reload", async () => {
  const game = await openGame(shared.browser, shared.server.url, tablet, fromNoon);
  await game.tap(await game.find("/Buttons/Shadows"));
  await game.tap(await game.find("/MainMenu.Shadows/Sets/element_set_1"));
  await game.waitForLog(/Round started received/);
  await game.page.waitForTimeout(15000);  // enough play for a bar a few pixels tall
  for (let press = 0; press < 3 && !game.count(/Stopping game handler/); ++press) {
    await game.page.evaluate(() => history.back());
    await game.page.waitForTimeout(700);
  }
  await game.waitForLog(/Stopping game handler/);
  await game.find("/MainMenu.Shadows/Back");
  await game.tap(await game.find("/MainMenu.Shadows/Back"));

  const openChart = async () => {
    await game.tap(await game.find("/ParentsCornerButton"));
    await game.answerGate();
    await game.tap(await game.settled("/ForMoms/Panel/Week"));
    return game.settled("/WeekChart/Panel/Plot/Bar.6/Part.Shadows", { tappable: false });
  };
  const bar = await openChart();
  assert.ok(bar.h > 0, "today's bar has a Shadows part");
  await game.screenshot("tablet-week-chart");

  // The record lives in IndexedDB: a new visit reads it back.
  await game.page.waitForTimeout(1000);
  await game.start(shared.server.url);
  const again = await openChart();
  assert.ok(Math.abs(again.h - bar.h) <= 1, `the bar after a reload (${again.h}) is the bar before it (${bar.h})`);
  assert.deepEqual(game.errors(), []);
  await game.page.context().close();
});

test("week chart on a phone turned sideways", async () => {
  const game = await openGame(shared.browser, shared.server.url, phoneTurned);
  await game.tap(await game.find("/ParentsCornerButton"));
  await game.answerGate();
  await game.tap(await game.settled("/ForMoms/Panel/Week"));
  await game.settled("/WeekChart/Panel/Plot/Bar.6", { tappable: false });
  await game.screenshot("phone-week-chart");
  const panel = await game.find("/WeekChart/Panel", { tappable: false });
  assert.ok(panel.y >= 0 && panel.y + panel.h <= phoneTurned.height * phoneTurned.dpr + 1, "the chart fits the screen's height");
  assert.deepEqual(game.errors(), []);
  await game.page.context().close();
});
