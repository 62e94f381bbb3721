// Measures the web build against the native one, by hand (never part of the tests):
//   node web/bench.mjs   (after scripts/build_web.sh and a native build with wb_bench)
// - the download: every file of build-web/, raw and gzipped;
// - the time from navigation to the first frame drawn, in desktop Chromium;
// - the CPU time of one frame of the same bot run of the arena: in the browser with
//   drawing (WebGL) and without (--headless), and natively headless (build/wb_bench);
// - a phone's figures: the crowded late waves (the hero kept alive, goblins topped up past the
//   last wave's number), drawn on a 390 x 844 phone at 3x, with Chromium's CPU throttled 4x
//   (what its tools call a mid-tier phone) and without: the frame's CPU time and how many
//   frames miss 60 a second.
// The runs use a fixed frame time, so each one plays the same game.
import { spawn, execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.WB_WEB_DIR || path.join(here, '..', 'build-web');
const native = process.env.WB_NATIVE || path.join(here, '..', 'build', 'whirlboom');  // its folder
const frames = 1200;  // as BM_BotRunOfTheArenaPerFrame/1200 has it
// 1/60 s as the native benchmark has it, so both play the same game.
const run = `scene=Game&bot&seed=1&fixed-dt=0.016666668&frames=${frames}&summary`;
const phoneRun = `scene=Game&bot&seed=1&fixed-dt=0.016666668&frames=600&summary`;

function sizes() {
  let raw = 0, gz = 0;
  for (const name of readdirSync(site).sort()) {
    const file = path.join(site, name);
    if (!statSync(file).isFile()) continue;
    const bytes = readFileSync(file);
    const zipped = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += zipped;
    console.log(`  ${name.padEnd(12)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KB ` +
      `${(zipped / 1024).toFixed(0).padStart(5)} KB gzipped`);
  }
  console.log(`  ${'all'.padEnd(12)} ${(raw / 1024).toFixed(0).padStart(6)} KB ` +
    `${(gz / 1024).toFixed(0).padStart(5)} KB gzipped`);
}

function stats(ms) {
  const sorted = [...ms].sort((a, b) => a - b);
  const mean = ms.reduce((a, b) => a + b, 0) / ms.length;
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { mean, median: at(0.5), p95: at(0.95) };
}

// Times every main-loop iteration of a page from its first frame to the end of the run.
// `throttle` slows Chromium's CPU that many times; `crowd` keeps the hero alive and tops the
// live goblins up to that many every half second.
async function browserRun(browser, origin, query, { phone = false, throttle = 1, crowd = 0 } = {}) {
  const context = await browser.newContext(phone
    ? { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }
    : { viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  // The same player as the native run: through the tutorial already (kept in this context's
  // IndexedDB for the run's own load).
  await page.goto(`${origin}/?scene=MainMenu&headless`);
  await page.waitForFunction(() => window.Module && Module.wbSetting);
  await page.evaluate(async () => {
    Module.wbSetting('WB_IntroFinished', 1);
    Module.wbSetting('WB_IntroPart1Played', 1);
    await Module.wbStorageIdle();
  });
  let firstFrame = null;
  const done = new Promise((resolve) => page.on('console', (m) => {
    const text = m.text();
    const first = /First frame drawn (\d+) ms/.exec(text);
    if (first) firstFrame = Number(first[1]);
    if (text.startsWith('{')) resolve(JSON.parse(text));
  }));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  await page.goto(`${origin}/?${query}`);
  await page.waitForFunction(() => window.Module && Module.calledRun);
  await page.evaluate((crowd) => {
    window.frameMs = [];
    window.frameAt = [];
    let start = 0;
    Module.preMainLoop = () => { start = performance.now(); };
    Module.postMainLoop = () => {
      frameMs.push(performance.now() - start);
      frameAt.push(start);
    };
    if (!crowd) return;
    const topUp = () => {
      if (!Module.wbCall('Hero', 'MakeInvincibleForSeconds', 600.5)) return;
      for (let n = Module.wbCount('Enemy'); n < crowd; ++n) Module.wbCall('EnemySpawner', 'SpawnEnemy');
    };
    setInterval(topUp, 500);
  }, crowd);
  const summary = await done;
  const { ms, at } = await page.evaluate(() => ({ ms: frameMs, at: frameAt }));
  await context.close();
  // Frames that took longer than a 60 Hz screen's frame from the start of one to the next.
  let late = 0;
  for (let i = 11; i < at.length; ++i) if (at[i] - at[i - 1] > 1000 / 60 * 1.5) ++late;
  return { firstFrame, summary, late, frames: at.length - 11, ...stats(ms.slice(10)) };
}

// Native CPU time per frame of the same run, from the benchmark that plays it in-process.
function nativeFrame() {
  const bench = path.join(path.dirname(native), 'wb_bench');
  const out = execFileSync(bench, ['--benchmark_filter=BM_BotRunOfTheArenaPerFrame/',
    '--benchmark_format=json', '--benchmark_repetitions=3'], { encoding: 'utf8' });
  const runs = JSON.parse(out).benchmarks.filter((b) => b.run_type === 'iteration');
  return 1000 * Math.min(...runs.map((b) => b['s per frame']));  // the best of three
}

const server = spawn('python3', [path.join(here, 'serve.py'), site, '--port', '0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolve) => server.stdout.on('data', (c) => {
  const m = /http:\/\/[^\s]+\//.exec(String(c));
  if (m) resolve(m[0].replace(/\/$/, ''));
}));
const executablePath = process.env.WB_CHROMIUM ||
  execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, args: (process.env.WB_CHROMIUM_ARGS || '').split(' ').filter(Boolean) });
try {
  console.log(`Download (${site}):`);
  sizes();
  const drawn = await browserRun(browser, origin, run);
  const headless = await browserRun(browser, origin, `${run}&headless`);
  const nativeMs = nativeFrame();
  console.log(`First frame drawn ${drawn.firstFrame} ms after navigation (desktop Chromium)`);
  console.log(`CPU time of one frame, bot run of the arena, ${frames} frames:`);
  const line = (what, r) => console.log(`  ${what.padEnd(34)} mean ${r.mean.toFixed(2)} ms, ` +
    `median ${r.median.toFixed(2)} ms, p95 ${r.p95.toFixed(2)} ms (kills ${r.summary.kills})`);
  line('wasm, drawing with WebGL', drawn);
  line('wasm, headless', headless);
  console.log(`  ${'native, headless'.padEnd(34)} mean ${nativeMs.toFixed(3)} ms`);
  console.log("A phone: the crowded late waves (10 live goblins), 390 x 844 at 3x, 600 frames:");
  for (const throttle of [1, 4]) {
    // Three more goblins than the last wave's seven at once.
    const r = await browserRun(browser, origin, phoneRun, { phone: true, throttle, crowd: 10 });
    console.log(`  CPU ${throttle}x slower${' '.repeat(22)} mean ${r.mean.toFixed(2)} ms, ` +
      `median ${r.median.toFixed(2)} ms, p95 ${r.p95.toFixed(2)} ms; ${r.late} of ${r.frames} ` +
      `frames late for 60 fps (live goblins at the end ${r.summary.liveEnemies}, kills ${r.summary.kills})`);
  }
  // The native figure is a mean over whole runs; the wasm median leaves out its rare long frames.
  console.log(`  wasm headless / native headless: ${(headless.mean / nativeMs).toFixed(1)}x ` +
    `(mean), ${(headless.median / nativeMs).toFixed(1)}x (wasm median)`);
} finally {
  await browser.close();
  server.kill();
}
