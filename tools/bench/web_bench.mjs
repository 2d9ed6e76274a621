// The browser build's figures in headless Chromium (build-web/dist served on 127.0.0.1): page load
// to the interactive menu, plain and on an emulated 4G link with a 4x slower CPU, for a phone and a
// tablet; and the page's main-thread CPU over 10 s of a still menu (the median of the runs). Prints
// one JSON object.
//   node tools/bench/web_bench.mjs [--runs N]
import { Game, launch, serve } from "../../tests/web/harness.mjs";

const runs = Number(process.argv[process.argv.indexOf("--runs") + 1]) || 3;
const devices = { phone: { width: 844, height: 390, dpr: 3 }, tablet: { width: 1024, height: 768, dpr: 2 } };
// DevTools' "Fast 4G": 9 Mbit/s down, 1.5 up, 60 ms of latency.
const fourG = { offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 };
const IDLE_SECONDS = 10;

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : null;
}

async function open(browser, url, device, slow) {
  const context = await browser.newContext({ viewport: { width: device.width, height: device.height },
    deviceScaleFactor: device.dpr, hasTouch: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (slow) {
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", fourG);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  }
  const game = new Game(page, device.dpr);
  await game.start(url);
  return { context, page, cdp, game };
}

async function taskSeconds(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "ThreadTime").value;
}

const server = await serve();
const browser = await launch();
const out = { runs, four_g: fourG, load_ms: {}, idle: {} };
try {
  for (const [name, device] of Object.entries(devices)) {
    for (const slow of [false, true]) {
      const key = `${name}${slow ? "_4g_cpu4x" : ""}`;
      const times = [];
      for (let i = 0; i < runs; ++i) {
        const { context, game } = await open(browser, server.url, device, slow);
        times.push(game.loadToMenuMs);
        await context.close();
      }
      out.load_ms[key] = { median: median(times), runs: times };
    }
  }
  // A still menu: the page's main-thread CPU time over the span, as % of one core. One page per
  // run and the median: a single span swings with what else the machine does.
  const spans = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page, cdp } = await open(browser, server.url, devices.tablet, false);
    await cdp.send("Performance.enable");
    await page.waitForTimeout(5000);  // settle: the menu's first animations and the offline copy end
    const before = await taskSeconds(cdp);
    await page.waitForTimeout(IDLE_SECONDS * 1000);
    spans.push((await taskSeconds(cdp)) - before);
    await context.close();
  }
  const spent = median(spans);
  out.idle = { seconds: IDLE_SECONDS, cpu_seconds: spent, cpu_pct: (100 * spent) / IDLE_SECONDS,
    cpu_pct_runs: spans.map((s) => (100 * s) / IDLE_SECONDS) };
} finally {
  await browser.close();
  await server.close();
}
console.log(JSON.stringify(out));
