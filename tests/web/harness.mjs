// The browser tests' harness: build-web/dist served on 127.0.0.1, Debian's Chromium headless on a
// closed network, touch input through CDP, and the game's own layout probe and log.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const dist = path.resolve(process.env.TUMBLEDEW_WEB_DIST || path.join(here, "../../build-web/dist"));
export const shots = path.resolve(process.env.TUMBLEDEW_WEB_SHOTS || path.join(here, "../../build-web/shots"));

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
  ".png": "image/png", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream",
};

// The compressed copy of a file the build put beside it that the browser takes, as a host serving
// precompressed files does: brotli before gzip.
function encodingFor(full, accepted) {
  for (const [name, suffix] of [["br", ".br"], ["gzip", ".gz"]])
    if (new RegExp(`\\b${name}\\b`).test(accepted) && fs.existsSync(full + suffix)) return { name, file: full + suffix };
  return null;
}

// Any static server would do; this one also counts what was asked of it.
export async function serve(root = dist) {
  const requests = [];
  const server = http.createServer((req, res) => {
    let file = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    if (file.endsWith("/")) file += "index.html";
    const full = path.join(root, path.normalize(file));
    requests.push(file);
    if (!full.startsWith(root)) return res.writeHead(403).end();
    const encoding = encodingFor(full, req.headers["accept-encoding"] || "");
    fs.readFile(encoding ? encoding.file : full, (error, body) => {
      if (error) return res.writeHead(404).end();
      const headers = { "Content-Type": types[path.extname(full)] || "application/octet-stream", "Vary": "Accept-Encoding" };
      if (encoding) headers["Content-Encoding"] = encoding.name;
      res.writeHead(200, headers).end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => new Promise((r) => server.close(r)) };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error("no chromium on PATH (apt-get install chromium)");
}

// Playwright gives every launch a fresh profile of its own.
export async function launch() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required",
    "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// One page of the game at a device's size, touch enabled, its console collected. `init(page)` runs
// before the page loads (a clock installed, the browser's APIs stubbed).
export async function openGame(browser, url, { width, height, dpr }, { init } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr, hasTouch: true,
    isMobile: true });
  const page = await context.newPage();
  if (init) await init(page);
  const game = new Game(page, dpr);
  await game.start(url);
  return game;
}

export class Game {
  constructor(page, dpr) {
    this.page = page;
    this.dpr = dpr;
    this.log = [];
    page.on("console", (m) => this.log.push(m.text()));
    page.on("pageerror", (e) => this.log.push(`[pageerror] ${e.message}`));
  }

  async start(url) {
    this.cdp = await this.page.context().newCDPSession(this.page);
    const t0 = Date.now();
    await this.page.goto(url);
    await this.page.waitForFunction(() => {
      if (!window.Module || !Module.calledRun) return false;
      return JSON.parse(Module.UTF8ToString(Module._td_web_layout())).nodes.some((n) => n.path.endsWith("/Buttons/Shadows"));
    }, null, { timeout: 60000, polling: 100 });
    this.loadToMenuMs = Date.now() - t0;
  }

  async layout() {
    return JSON.parse(await this.page.evaluate(() => Module.UTF8ToString(Module._td_web_layout())));
  }

  // The first node whose path ends with suffix (and passes the filter), polling until it shows.
  async find(suffix, { tappable = true, filter = () => true, timeout = 20000 } = {}) {
    const until = Date.now() + timeout;
    for (;;) {
      const found = (await this.layout()).nodes.find((n) =>
        n.path.endsWith(suffix) && (!tappable || n.tappable) && n.w > 4 && n.h > 4 && filter(n));
      if (found) return found;
      if (Date.now() > until) throw new Error(`nothing at '${suffix}' after ${timeout} ms`);
      await this.page.waitForTimeout(100);
    }
  }

  // Like find, once the node has stopped moving (an element riding in, a card being dealt); one
  // that never stops fails in the same time as a node that never shows.
  async settled(suffix, options = {}) {
    const timeout = options.timeout ?? 20000;
    const until = Date.now() + timeout;
    let last = await this.find(suffix, options);
    for (;;) {
      await this.page.waitForTimeout(250);
      const now = await this.find(suffix, options);
      if (["x", "y", "w", "h"].every((k) => Math.abs(now[k] - last[k]) < 1)) return now;
      if (Date.now() > until) throw new Error(`'${suffix}' still moving after ${timeout} ms`);
      last = now;
    }
  }

  // A node's centre in CSS pixels (the probe speaks device pixels).
  centre(node) {
    return { x: (node.x + node.w / 2) / this.dpr, y: (node.y + node.h / 2) / this.dpr };
  }

  async tap(node) {
    const { x, y } = this.centre(node);
    await this.touch("touchStart", [{ x, y, id: 0 }]);
    await this.page.waitForTimeout(60);
    await this.touch("touchEnd", []);
  }

  touch(type, touchPoints) {
    return this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: touchPoints.map((p) => ({ ...p, radiusX: 4, radiusY: 4, force: 1 })) });
  }

  // A finger along the points, in steps. `thumb`: a second finger that lands on the screen once the
  // drag is under way and rests there until the dragging finger has lifted.
  async drag(points, { steps = 14, thumb = null } = {}) {
    let held = [];
    await this.touch("touchStart", [{ ...points[0], id: 0 }]);
    for (let leg = 1; leg < points.length; ++leg) {
      const from = points[leg - 1], to = points[leg];
      for (let i = 1; i <= steps; ++i) {
        const t = i / steps;
        const finger = { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 0 };
        if (thumb && !held.length && leg === 1 && i === 3) {
          held = [{ ...thumb, id: 1 }];
          await this.touch("touchStart", [finger, ...held]);
        } else {
          await this.touch("touchMove", [finger, ...held]);
        }
        await this.page.waitForTimeout(16);
      }
    }
    await this.touch("touchEnd", held);
    if (held.length) {
      await this.page.waitForTimeout(80);
      await this.touch("touchEnd", []);
    }
  }

  // A finger along the points while another (`resting`, id 0) is already on the glass and stays:
  // the thumb holding the tablet, down before the drag begins.
  async dragBeside(resting, points, { steps = 14 } = {}) {
    const thumb = { ...resting, id: 0 };
    await this.touch("touchStart", [thumb]);
    await this.page.waitForTimeout(100);
    await this.touch("touchStart", [thumb, { ...points[0], id: 1 }]);
    for (let leg = 1; leg < points.length; ++leg) {
      const from = points[leg - 1], to = points[leg];
      for (let i = 1; i <= steps; ++i) {
        const t = i / steps;
        await this.touch("touchMove", [thumb, { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 }]);
        await this.page.waitForTimeout(16);
      }
    }
    // touchEnd names the points that lift: the dragging finger first, then the thumb.
    await this.touch("touchEnd", [{ ...points[points.length - 1], id: 1 }]);
    await this.page.waitForTimeout(80);
    await this.touch("touchEnd", [thumb]);
  }

  // The parental gate answered as a parent would: its sum read off the screen, the right key held
  // until its ring is full (1.5 s of the game's frames, longer while a busy page drops frames), then
  // let go.
  async answerGate() {
    const task = await this.find("/Task", { tappable: false, filter: (n) => /=/.test(n.text || "") });
    const [, a, op, b] = task.text.match(/(\d+)\s*([+-])\s*(\d+)/);
    const result = op === "+" ? Number(a) + Number(b) : Number(a) - Number(b);
    const label = await this.find("/Label", { tappable: false, filter: (n) => /\/Answer\.\d+\//.test(n.path) && n.text === String(result) });
    const key = label.path.replace(/\/Face\/Card\/Label$/, "");
    const { x, y } = this.centre(await this.settled(key, { filter: (n) => n.path === key }));
    // A finger on glass reports where it is every so often, even held still.
    const answered = this.count(/ParentalGates: CORRECT/);
    await this.touch("touchStart", [{ x, y, id: 0 }]);
    for (let i = 0; i < 20 || (i < 80 && this.count(/ParentalGates: CORRECT/) === answered); ++i) {
      await this.page.waitForTimeout(100);
      await this.touch("touchMove", [{ x, y, id: 0 }]);
    }
    await this.touch("touchEnd", []);
  }

  count(pattern) {
    return this.log.filter((line) => pattern.test(line)).length;
  }

  async waitForLog(pattern, times = 1, timeout = 30000) {
    const until = Date.now() + timeout;
    while (this.count(pattern) < times) {
      if (Date.now() > until)
        throw new Error(`the log said ${pattern} ${this.count(pattern)} times, not ${times}; its last lines:\n` +
          this.log.filter((l) => l.startsWith("[")).slice(-12).join("\n"));
      await this.page.waitForTimeout(100);
    }
  }

  async screenshot(name) {
    fs.mkdirSync(shots, { recursive: true });
    const file = path.join(shots, `${name}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }

  errors() {
    return this.log.filter((line) => /^\[(error|pageerror)\]/i.test(line));
  }
}

// The served build and one browser for a test file, made before its first test and closed after
// its last; `before` and `after` are node:test's.
export function sharedBrowser(before, after) {
  const shared = {};
  before(async () => {
    if (!fs.existsSync(path.join(dist, "index.html"))) throw new Error(`no web build at ${dist} (run scripts/web-build)`);
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}
