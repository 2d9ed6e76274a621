// The browser build played as a child plays it: by touch, in headless Chromium, on a tablet's
// and a phone's screen. What happened is read from the game's own log on the console; where
// things are comes from its layout probe (Module._td_web_layout).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { dist, launch, openGame, serve } from "./harness.mjs";

const tablet = { width: 1024, height: 768, dpr: 2 };
const phoneUpright = { width: 390, height: 844, dpr: 3 };
const phoneTurned = { width: 844, height: 390, dpr: 3 };

let server, browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(dist, "index.html")), `no web build at ${dist} (run scripts/web-build)`);
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// The service worker is running and has kept the English clips: the game can start offline.
async function offlineCopyReady(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    for (const name of names) if (await (await caches.open(name)).match("speech-en.data")) return true;
    return false;
  }, null, { timeout: 20000, polling: 250 });
}

function noErrors(game) {
  assert.deepEqual(game.errors(), [], "the game logged errors");
}

async function enterSet(game, kind, set) {
  await game.tap(await game.find(`/Buttons/${kind}`));
  await game.tap(await game.find(`/MainMenu.${kind}/Sets/${set}`));
}

test("Shadows: a full round by touch drags, one of them with a second finger resting on the screen", async () => {
  const game = await openGame(browser, server.url, tablet);
  console.log(`page load to menu: ${game.loadToMenuMs} ms`);
  await game.screenshot("tablet-menu");
  await enterSet(game, "Shadows", "element_set_1");
  await game.waitForLog(/Round started received/);
  const roundsBefore = game.count(/GAME MODEL EVENT: ROUND STARTED/);
  await game.screenshot("tablet-shadows");

  const solved = new Set();
  for (let answer = 1; answer <= 4; ++answer) {
    const correctBefore = game.count(/^\[info\] Correct$/);
    // The next picture, once it stands still and fully shown.
    const picture = await game.settled("/DraggableElement/Image", { tappable: false,
      filter: (n) => n.alpha >= 0.99 && n.sprite && !solved.has(n.sprite) });
    const element = await game.settled("/DraggableElement");
    const zone = await game.find("/Shadow", { tappable: false, filter: (n) => n.sprite === picture.sprite });
    const from = game.centre(element), to = game.centre(zone);
    // Up the free middle first, then across, as the autoplayer does. During the second drag a
    // thumb comes down in the corner and rests there: the drag must still land.
    const thumb = answer === 2 ? { x: 30, y: tablet.height - 30 } : null;
    await game.drag([from, { x: from.x, y: to.y }, to], { thumb });
    await game.waitForLog(/^\[info\] Correct$/, correctBefore + 1);
    solved.add(picture.sprite);
  }
  assert.equal(game.count(/^\[info\] Correct$/), 4);
  assert.equal(game.count(/^\[info\] Incorrect$/), 0);
  await game.waitForLog(/GAME MODEL EVENT: ROUND STARTED/, roundsBefore + 1, 30000);
  await game.screenshot("tablet-shadows-next-round");
  noErrors(game);
  await game.page.context().close();
});

test("Shadows: a thumb already resting on the glass blocks neither a drag nor the home button", async () => {
  const game = await openGame(browser, server.url, tablet);
  await enterSet(game, "Shadows", "element_set_1");
  await game.waitForLog(/Round started received/);
  const thumb = { x: 12, y: tablet.height / 2 };
  const picture = await game.settled("/DraggableElement/Image", { tappable: false,
    filter: (n) => n.alpha >= 0.99 && n.sprite });
  const element = await game.settled("/DraggableElement");
  const zone = await game.find("/Shadow", { tappable: false, filter: (n) => n.sprite === picture.sprite });
  const from = game.centre(element), to = game.centre(zone);
  await game.dragBeside(thumb, [from, { x: from.x, y: to.y }, to]);
  await game.waitForLog(/^\[info\] Correct$/, 1, 10000);
  assert.equal(game.count(/^\[info\] Incorrect$/), 0);
  // Three taps on the home button by another finger, the thumb still down, leave the game. The
  // taps are counted in fixed windows, so a burst that straddles two is tried again.
  const home = game.centre(await game.settled("/ExitControls/StopButton"));
  const rest = { ...thumb, id: 0 };
  await game.touch("touchStart", [rest]);
  for (let burst = 0; burst < 4 && !game.count(/Stopping game handler/); ++burst) {
    for (let i = 0; i < 3; ++i) {
      await game.touch("touchStart", [rest, { ...home, id: 1 }]);
      await game.page.waitForTimeout(40);
      await game.touch("touchEnd", [{ ...home, id: 1 }]);  // the points named are the ones that lift
      await game.page.waitForTimeout(80);
    }
    await game.page.waitForTimeout(1600);
  }
  await game.waitForLog(/Stopping game handler/, 1, 5000);
  await game.touch("touchEnd", [rest]);
  noErrors(game);
  await game.page.context().close();
});

test("a sound switch set by a parent is still off after the page is reloaded", async () => {
  const game = await openGame(browser, server.url, tablet);
  await game.page.evaluate(() => { window.tdSaves = 0; Module.onTdPersisted = () => { window.tdSaves++; }; });
  await game.tap(await game.find("/SettingsButton"));
  await game.answerGate();
  const savesBefore = await game.page.evaluate(() => window.tdSaves);
  await game.tap(await game.settled("/Music"));
  await game.find("/Music/Switch/Off", { tappable: false, timeout: 5000 });
  // The copy to IndexedDB is asynchronous: one has finished since, and any queued one has had time.
  await game.page.waitForFunction((before) => window.tdSaves > before, savesBefore, { timeout: 10000 });
  await game.page.waitForTimeout(500);
  const saved = () => game.page.evaluate(() => Module.FS.readFile("/data/preferences.txt", { encoding: "utf8" }));
  assert.match(await saved(), /^i settings\.musicEnabled 0$/m, "written when switched, not only at a teardown");
  await game.start(server.url);  // a reload: a page never has an orderly teardown
  assert.match(await saved(), /^i settings\.musicEnabled 0$/m);
  await game.tap(await game.find("/SettingsButton"));
  await game.answerGate();
  await game.find("/Music/Switch/Off", { tappable: false, timeout: 5000 });  // shown only while off
  noErrors(game);
  await game.page.context().close();
});

test("with the music off the page's audio rests on a still screen, and the music switched on wakes it", async () => {
  const game = await openGame(browser, server.url, tablet);
  const audio = () => game.page.evaluate(() => Module.SDL2?.audioContext?.state);
  const becomes = (state) => game.page.waitForFunction((s) => Module.SDL2?.audioContext?.state === s, state,
    { timeout: 15000, polling: 100 });
  assert.equal(await audio(), "running", "the menu's music plays");
  await game.tap(await game.find("/SettingsButton"));
  await game.answerGate();
  await game.tap(await game.settled("/Music"));
  await game.find("/Music/Switch/Off", { tappable: false, timeout: 5000 });
  await becomes("suspended");
  await game.tap(await game.find("/Music"));
  await game.find("/Music/Switch/On", { tappable: false, timeout: 5000 });
  await becomes("running");
  noErrors(game);
  await game.page.context().close();
});

test("the browser's back button leaves a game for the menu", async () => {
  const game = await openGame(browser, server.url, tablet);
  await enterSet(game, "Shadows", "element_set_2");
  await game.waitForLog(/Main element selected received/);
  await game.page.waitForTimeout(1500);  // the board has settled and takes the back key
  for (let press = 0; press < 3 && !game.count(/Stopping game handler/); ++press) {
    await game.page.evaluate(() => history.back());
    await game.page.waitForTimeout(700);
  }
  await game.waitForLog(/Stopping game handler/);
  await game.find("/MainMenu.Shadows/Back");  // the set screen it was started from
  // Still the game's page: the guard entry is back in place for the next press.
  assert.equal(await game.page.evaluate(() => history.state && history.state.tumbledew), true);
  noErrors(game);
  await game.page.context().close();
});

test("Memory: one board by taps", async () => {
  const game = await openGame(browser, server.url, tablet);
  await enterSet(game, "Memory", "element_set_1");
  await game.waitForLog(/MEMORY ROUND '1' STATE=Playing/);
  await game.settled("/Grid/Card0", { filter: (n) => n.w > 20 });
  await game.screenshot("tablet-memory");
  const faces = new Map();  // card path -> its picture, once seen
  const pictureOf = (nodes, card) => {
    const shown = nodes.find((n) => n.path === card.path + "/Face/Picture" && n.sprite);
    return shown && shown.sprite;
  };
  const openCard = async (card) => {
    await game.tap(card);
    await game.page.waitForTimeout(600);
    const face = pictureOf((await game.layout()).nodes, card);
    if (face) faces.set(card.path, face);
    return face;
  };
  const playing = () => {
    const states = game.log.filter((l) => /MEMORY ROUND '1' STATE=/.test(l));
    return states.length && states[states.length - 1].endsWith("STATE=Playing");
  };
  for (let turn = 0; turn < 12 && game.count(/MEMORY ROUND '1' STATE=(ShowingResults|Completed)/) === 0; ++turn) {
    while (!playing()) {
      if (game.count(/MEMORY ROUND '1' STATE=(ShowingResults|Completed)/)) break;
      await game.page.waitForTimeout(100);
    }
    await game.page.waitForTimeout(300);
    const nodes = (await game.layout()).nodes;
    // Found pairs stay face up; the others are face down between turns.
    const cards = nodes.filter((n) => /\/Grid\/Card\d+$/.test(n.path) && n.w > 20 && !pictureOf(nodes, n));
    if (cards.length < 2) continue;
    let first = null, second = null;
    for (const a of cards)
      for (const b of cards)
        if (!first && a !== b && faces.get(a.path) && faces.get(a.path) === faces.get(b.path)) [first, second] = [a, b];
    if (first) {
      await openCard(first);
      await openCard(second);
      await game.page.waitForTimeout(1800);  // judged: cleared, or turned back
      continue;
    }
    // A card not seen yet; then its twin if that was seen, else another unseen one.
    first = cards.find((c) => !faces.has(c.path)) || cards[0];
    const face = await openCard(first);
    second = cards.find((c) => c !== first && face && faces.get(c.path) === face) ||
      cards.find((c) => c !== first && !faces.has(c.path)) || cards.find((c) => c !== first);
    await openCard(second);
    await game.page.waitForTimeout(1800);
  }
  await game.waitForLog(/MEMORY ROUND '1' STATE=Completed/, 1, 30000);
  await game.screenshot("tablet-memory-done");
  noErrors(game);
  await game.page.context().close();
});

test("a phone: the menu sharp at three device pixels per pixel when turned, a request to turn when upright", async () => {
  const turned = await openGame(browser, server.url, phoneTurned);
  const size = await turned.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual(size, [phoneTurned.width * 3, phoneTurned.height * 3]);
  assert.equal(await turned.page.evaluate(() => getComputedStyle(document.getElementById("rotate")).display), "none");
  await turned.screenshot("phone-menu");
  await enterSet(turned, "Shadows", "element_set_1");
  await turned.waitForLog(/Round started received/);
  await turned.page.waitForTimeout(1500);
  await turned.screenshot("phone-shadows");
  noErrors(turned);
  await turned.page.context().close();

  const upright = await openGame(browser, server.url, phoneUpright);
  assert.equal(await upright.page.evaluate(() => getComputedStyle(document.getElementById("rotate")).display), "flex");
  await upright.screenshot("phone-upright");
  await upright.page.context().close();
});

// The game on a tablet with one download held back until release(); it must be asked for, and
// only once the menu is drawn.
async function openHolding(pattern, what) {
  let release, askedBeforeMenu = null;
  const held = new Promise((resolve) => { release = resolve; });
  const game = await openGame(browser, server.url, tablet, { init: (page) => page.route(pattern, async (route) => {
    askedBeforeMenu ??= await page.evaluate(() => !(window.Module && Module.tdFirstFrameMs));
    await held;
    await route.continue();
  }) });
  const until = Date.now() + 10000;
  while (askedBeforeMenu === null && Date.now() < until) await game.page.waitForTimeout(100);
  assert.notEqual(askedBeforeMenu, null, `${what} was never asked for`);
  assert.equal(askedBeforeMenu, false, `${what} was asked for before the menu was drawn`);
  return { game, release };
}

// The voice pack is asked for only once the menu is drawn, and it may land after a game began:
// that game plays on silently instead of waiting, and speaks from the pack once it is there.
test("the voice pack follows the menu: a game started before it lands plays silently, then speaks", async () => {
  const { game, release } = await openHolding("**/speech-en.data", "the voice pack");
  const page = game.page;

  await enterSet(game, "Shadows", "element_set_1");
  await game.waitForLog(/Round started received/);
  await game.waitForLog(/Speech: the browser has no voice for 'en'/);
  await game.settled("/DraggableElement");  // the round is under way without its voice
  assert.equal(game.count(/speaks from its clips/), 0);

  release();
  await page.waitForFunction(() => Module.FS.analyzePath("/assets/speech/en/index.json").exists, null, { timeout: 20000 });
  for (let press = 0; press < 3 && !game.count(/Stopping game handler/); ++press) {
    await page.evaluate(() => history.back());
    await page.waitForTimeout(700);
  }
  await game.waitForLog(/Stopping game handler/);
  await game.tap(await game.find("/MainMenu.Shadows/Sets/element_set_1"));
  await game.waitForLog(/Speech: 'en' speaks from its clips/);
  noErrors(game);
  await page.context().close();
});

test("the games' content follows the menu: a game started before it lands waits, then plays, also offline", async () => {
  const { game, release } = await openHolding("**/tumbledew-later.data", "the games' content");
  const page = game.page;
  const late = await page.evaluate(() => Module.FS.readFile("/assets/later.txt", { encoding: "utf8" }).split("\n").filter(Boolean));
  assert.ok(late.some((f) => f.startsWith("pictures/")), late.join(" "));
  assert.equal(await page.evaluate((f) => Module.FS.analyzePath("/assets/" + f).exists, late[0]), false);

  // Halves of Africa: most of its pictures are not the menu's.
  await enterSet(game, "Halves", "element_set_2");
  await page.waitForTimeout(2000);
  assert.deepEqual(game.errors(), [], "a game waiting for its pictures logged errors");
  assert.equal(game.count(/Assets: can't read/), 0, "a late picture was taken for a missing one");
  const waiting = () => page.evaluate(() => getComputedStyle(document.getElementById("waiting")).display !== "none");
  assert.ok(await waiting(), "the page shows that the game loads");

  release();
  await game.waitForLog(/Web: the games' content is here/);
  await page.waitForFunction(() => getComputedStyle(document.getElementById("waiting")).display === "none");
  assert.equal(await page.evaluate((f) => Module.FS.analyzePath("/assets/" + f).exists, late[0]), true);
  const element = await game.settled("/DraggableElement/Image", { tappable: false, filter: (n) => !!n.sprite });
  assert.ok(element.sprite, "the round shows its element once the pictures are in");
  noErrors(game);

  // Offline afterwards: the copy holds the games' content too.
  await offlineCopyReady(page);
  assert.ok(await page.evaluate(async () => {
    for (const name of await caches.keys()) if (await (await caches.open(name)).match("tumbledew-later.data")) return true;
    return false;
  }));
  await page.context().setOffline(true);
  await game.start(server.url);
  await enterSet(game, "Halves", "element_set_2");
  await game.settled("/DraggableElement/Image", { tappable: false, filter: (n) => !!n.sprite });
  assert.equal(game.count(/Assets: can't read/), 0);
  noErrors(game);
  await page.context().close();
});

test("the page: no zoom or scroll, one language's clips, an offline copy", async () => {
  const game = await openGame(browser, server.url, tablet);
  const page = game.page;
  const viewport = await page.evaluate(() => document.querySelector("meta[name=viewport]").content);
  assert.match(viewport, /user-scalable=no/);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).touchAction), "none");
  // English played: English clips fetched, no other language's.
  assert.ok(server.requests.includes("/speech-en.data"));
  assert.ok(!server.requests.some((r) => /speech-(de|fr|es|it|ru|pt|nl|pl|tr|uk|zh)\./.test(r)), server.requests.join(" "));
  await offlineCopyReady(page);
  await page.context().setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun &&
    JSON.parse(Module.UTF8ToString(Module._td_web_layout())).nodes.some((n) => n.path.endsWith("/Buttons/Shadows")),
  null, { timeout: 60000, polling: 100 });
  noErrors(game);
  await page.context().close();
});

test("offline in a language never fetched: the game starts without its voice pack and fetches it once online", async () => {
  const game = await openGame(browser, server.url, tablet);
  const page = game.page;
  await offlineCopyReady(page);
  assert.ok(!server.requests.includes("/speech-de.data"));

  await page.context().setOffline(true);
  await game.start(server.url + "?lang=de");
  assert.equal(await page.evaluate(() => Module.tdLanguage), "de");
  await game.waitForLog(/voice pack 'de' cannot be fetched now/);  // asked for once the games' content is in
  await game.screenshot("tablet-offline-de");

  await page.context().setOffline(false);
  await page.waitForFunction(() => navigator.onLine);
  await page.evaluate(() => window.dispatchEvent(new Event("online")));
  await game.waitForLog(/voice pack 'de' is here now/, 1, 20000);
  assert.ok(server.requests.includes("/speech-de.data"));
  noErrors(game);
  await page.context().close();
});

// The gear, the sum answered right, then a language: its clips are fetched then, not before.
test("the settings: another language chosen brings its clips and texts without a reload", async () => {
  const game = await openGame(browser, server.url, tablet);
  assert.ok(!server.requests.some((r) => /speech-nl\./.test(r)));
  await game.tap(await game.find("/SettingsButton"));
  await game.answerGate();
  await game.tap(await game.settled("/SettingsPopup/Panel/Languages/nl"));
  await game.waitForLog(/LanguageChoice: 'nl' chosen/);
  await game.page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._td_web_layout())).nodes
    .some((n) => n.path.endsWith("/SettingsPopup/Panel/Title") && n.text === "Instellingen"), null, { timeout: 5000 });
  const until = Date.now() + 10000;
  while (!server.requests.includes("/speech-nl.data") && Date.now() < until) await game.page.waitForTimeout(100);
  assert.ok(server.requests.includes("/speech-nl.data"), server.requests.join(" "));
  await game.page.waitForFunction(() => Module.FS.analyzePath("/assets/speech/nl/index.json").exists, null,
    { timeout: 10000 });
  await game.screenshot("tablet-settings-nl");
  // Chinese brings its whole font with its clips: what was drawn before it landed is drawn again.
  await game.tap(await game.find("/SettingsPopup/Panel/Languages/zh"));
  await game.page.waitForFunction(() => Module.FS.analyzePath("/assets/fonts/NotoSansSC-Bold.otf").exists, null,
    { timeout: 10000 });
  assert.ok(server.requests.includes("/speech-zh.data"));
  await game.page.waitForTimeout(500);
  await game.screenshot("tablet-settings-zh");
  noErrors(game);
  await game.page.context().close();
});

test("Pop-it: a board popped by taps", async () => {
  const game = await openGame(browser, server.url, tablet);
  await game.tap(await game.find("/Buttons/Popit"));
  const board = await game.find("/MainMenu.Popit/Sets/Popit.rect", { timeout: 5000 });
  await game.tap(board);
  await game.page.waitForTimeout(1500);
  await game.screenshot("tablet-popit");
  // The square board fills the middle of a 4:3 screen: taps on five bubbles of its middle row.
  const view = tablet;
  for (let i = 0; i < 5; ++i) {
    await game.page.touchscreen.tap(view.width * (0.39 + 0.074 * i), view.height * 0.483);
    await game.page.waitForTimeout(300);
  }
  await game.waitForLog(/Popit: bubble \d+ pushed through/, 3, 10000);
  await game.screenshot("tablet-popit-popped");
  noErrors(game);
  await game.page.context().close();
});
