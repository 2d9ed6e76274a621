// The grown-ups' controls over play in the browser: the child lock holds a close request behind
// the parental gate, and the week chart shows what was played, kept in IndexedDB across a reload.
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

// The gate's cool-down after one wrong answer runs on the page's own clock.
const firstCoolDownMs = 10500;

test("child lock: leaving from the top menu asks the gate; a wrong answer stays, the right one leaves", async () => {
  const game = await openGame(shared.browser, shared.server.url + "?child-lock", tablet);
  await game.waitForLog(/ChildLock: on|Engine: kiosk on/);
  // A first touch arms the page's back button, as a child's first tap does.
  await game.tap(await game.find("/Buttons/Shadows"));
  await game.tap(await game.find("/MainMenu.Shadows/Back"));
  await game.find("/Buttons/Shadows");
  await game.page.waitForTimeout(500);
  assert.ok(await game.page.evaluate(() => !!document.fullscreenElement), "the first touch takes the page full screen");

  // Out of full screen on purpose: the gate asks, and a wrong answer goes back in.
  await game.page.evaluate(() => document.exitFullscreen());
  await game.find("/ParentalGates/Panel/Task", { tappable: false });
  await answerWrong(game);
  await game.page.waitForTimeout(1000);
  assert.ok(await game.page.evaluate(() => !!document.fullscreenElement), "a wrong answer takes the page back to full screen");
  await game.page.waitForTimeout(firstCoolDownMs);

  await game.page.evaluate(() => history.back());
  await game.waitForLog(/ChildLock: a close request waits for the gate/);
  await game.screenshot("tablet-child-lock-gate");
  await answerWrong(game);
  await game.page.waitForTimeout(1000);
  assert.equal(game.count(/Web: the game asked to quit/), 0, "a wrong answer keeps playing");
  await game.find("/Buttons/Shadows");
  // Past the second lock (30 s) the gate asks again; a right answer is held.
  await game.page.waitForTimeout(30500);

  await game.page.evaluate(() => history.back());
  await game.waitForLog(/ChildLock: a close request waits for the gate/, 2);
  await game.answerGate();
  await game.waitForLog(/Web: the game asked to quit/);
  assert.deepEqual(game.errors(), []);
  await game.page.context().close();
});

test("week chart: a game played shows as today's bar, and stays after a reload", async () => {
  const game = await openGame(shared.browser, shared.server.url, tablet);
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
