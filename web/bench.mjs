// Measures the web build against the native one, by hand (never part of the tests):
//   node web/bench.mjs   (after scripts/build_web.sh and a native build with wb_bench)
// - the download: every file of build-web/, raw, gzipped and brotli-compressed;
// - the time from navigation to the first frame drawn, in desktop Chromium (the median of a
//   few loads);
// - the CPU time of one frame of the same bot run of the arena in the browser, with drawing
//   (WebGL) and without (--headless);
// - the wasm frame against the native one, like for like (see warmRun below);
// - a phone's figures: the crowded late waves (the hero kept alive, goblins topped up past the
//   last wave's number), drawn on a 390 x 844 phone at 3x, with Chromium's CPU throttled 4x
//   (what its tools call a mid-tier phone) and without: the frame's CPU time and how many
//   frames miss 60 a second; beside them, the yardstick of what this browser's GPU can fill on
//   that screen: a page that draws one full-screen pass a frame and nothing else (headless
//   Chromium draws WebGL in software, so at 3x its fill rate, not the game, paces the frames).
// The runs use a fixed frame time, so each one plays the same game.
import { spawn, execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.WB_WEB_DIR || path.join(here, '..', 'build-web');
const native = process.env.WB_NATIVE || path.join(here, '..', 'build', 'whirlboom');  // its folder
const frames = 1200;
// 1/60 s as the native runs have it, so every run plays the same game.
const run = `scene=Game&bot&seed=1&fixed-dt=0.016666668&frames=${frames}&summary`;
// The like-for-like ratio's run, the same on both sides: frames past the warm-up are timed,
// and the run's last frame (in which the page also ends the run) is not.
const warmUp = 3000, timed = 1200;
const warmQuery = `scene=Game&bot&seed=1&fixed-dt=0.016666668&frames=${warmUp + timed + 1}` +
  '&summary&headless&log-level=off';
const phoneRun = `scene=Game&bot&seed=1&fixed-dt=0.016666668&frames=600&summary`;

function sizes() {
  let raw = 0, gz = 0, br = 0;
  const kb = (n, width) => `${(n / 1024).toFixed(0).padStart(width)} KB`;
  for (const name of readdirSync(site).sort()) {
    const file = path.join(site, name);
    if (!statSync(file).isFile()) continue;
    const bytes = readFileSync(file);
    const zipped = gzipSync(bytes, { level: 9 }).length;
    const brotli = brotliCompressSync(bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }).length;
    raw += bytes.length;
    gz += zipped;
    br += brotli;
    console.log(`  ${name.padEnd(21)} ${kb(bytes.length, 6)} ${kb(zipped, 5)} gzipped ` +
      `${kb(brotli, 5)} brotli`);
  }
  console.log(`  ${'all'.padEnd(21)} ${kb(raw, 6)} ${kb(gz, 5)} gzipped ${kb(br, 5)} brotli`);
}

function stats(ms) {
  const sorted = [...ms].sort((a, b) => a - b);
  const mean = ms.reduce((a, b) => a + b, 0) / ms.length;
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { mean, median: at(0.5), p95: at(0.95) };
}

// The same player as the native runs: through the tutorial already (kept in the context's
// IndexedDB for the run's own load).
async function throughTheTutorial(page, origin) {
  await page.goto(`${origin}/?scene=MainMenu&headless`);
  await page.waitForFunction(() => window.Module && Module.wbSetting);
  await page.evaluate(async () => {
    Module.wbSetting('WB_IntroFinished', 1);
    Module.wbSetting('WB_IntroPart1Played', 1);
    await Module.wbStorageIdle();
  });
}

// Times every main-loop iteration of a page from its first frame to the end of the run.
// `throttle` slows Chromium's CPU that many times; `crowd` keeps the hero alive and tops the
// live goblins up to that many every half second.
async function browserRun(browser, origin, query, { phone = false, throttle = 1, crowd = 0 } = {}) {
  const context = await browser.newContext(phone
    ? { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }
    : { viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  await throughTheTutorial(page, origin);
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

// Opens the page `loads` times, each in a fresh context as a first visit would be after the
// settings page (the service worker holding the files), and returns when the first frame was
// drawn, in ms after navigation.
async function firstFrames(browser, origin, loads) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const r = await browserRun(browser, origin, run.replace(`frames=${frames}`, 'frames=30'));
    times.push(r.firstFrame);
  }
  return times;
}

// The wasm-against-native ratio, like for like. The yardstick is one frame's CPU time in the
// same run on both sides: the same address (warmQuery: the arena, seed 1, the bot, 1/60 s
// frames, the summary, no log, headless, so nothing is drawn on either side and the screen
// recorder keeps its books without pixels on both), played natively by BM_BotRunWarmFrames
// (bench/bot_run_bench.cpp), which turns the address into the command line as the page does.
// It is fair because the rest is the same too: before frame 1 both make the hero invincible
// with the same call (else the bot's hero falls before the warm-up is over and the timed
// frames are a game-over screen); neither counts the first `warmUp` frames (the start, and on
// the web the JavaScript engine's tiering up), so frames 1-10 are dropped on both; both run
// their frames back to back (the page gets an immediate animation frame instead of one every
// 1/60 s, as the native loop calls one frame after another); both leave out the last frame.
// The kills at the end show that both played the same game. The page's clock moves in steps
// (5 us when the page is isolated, about half a wasm frame here), so a median of single
// frames is one of its steps: the median of stretches of 10 frames (each stretch's mean) is
// given too, on both sides. The mean is true either way.
async function warmRun(browser, origin) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  await throughTheTutorial(page, origin);
  await page.addInitScript(() => {
    const channel = new MessageChannel();
    let due = [];
    channel.port1.onmessage = () => {
      const now = performance.now();
      for (const f of due.splice(0)) f(now);
    };
    window.requestAnimationFrame = (f) => {
      if (due.push(f) === 1) channel.port2.postMessage(0);
      return 1;
    };
    // The page's Module gets its hooks the moment the page makes it, before frame 1.
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (m) => {
        module = m;
        if (m.wbTimed) return;
        m.wbTimed = true;
        window.frameMs = [];
        let start = 0;
        m.preMainLoop = () => {
          if (window.heroKept === undefined)
            window.heroKept = m.wbCall('Hero', 'MakeInvincibleForSeconds', 3600.5);
          start = performance.now();
        };
        m.postMainLoop = () => window.frameMs.push(performance.now() - start);
      },
    });
  });
  const done = new Promise((resolve) => page.on('console', (m) => {
    if (m.text().startsWith('{')) resolve(JSON.parse(m.text()));
  }));
  await page.goto(`${origin}/?${warmQuery}`);
  const summary = await done;
  const { ms, heroKept } = await page.evaluate(() => ({ ms: frameMs, heroKept }));
  await context.close();
  if (!heroKept) throw new Error('the page found no Hero to keep alive');
  const counted = ms.slice(Math.max(warmUp, 10), warmUp + timed);
  const stretches = [];
  for (let i = 9; i < counted.length; i += 10)
    stretches.push(counted.slice(i - 9, i + 1).reduce((a, b) => a + b, 0) / 10);
  const rounded = counted.map((t) => Math.round(t * 1e4) / 1e4);  // to 0.1 us
  const steps = [...new Set(rounded)].sort((a, b) => a - b);
  let clockStep = Infinity;
  for (let i = 1; i < steps.length; ++i) {
    clockStep = Math.min(clockStep, steps[i] - steps[i - 1]);
  }
  const median10 = stats(stretches).median;
  return { kills: summary.kills, ...stats(counted), median10, clockStep };
}

function nativeWarmRun() {
  const bench = path.join(path.dirname(native), 'wb_bench');
  const out = execFileSync(bench, ['--benchmark_filter=^BM_BotRunWarmFrames/',
    '--benchmark_format=json'], {
    encoding: 'utf8',
    env: { ...process.env, WB_BENCH_RUN: warmQuery },
  });
  const b = JSON.parse(out).benchmarks.find((x) => x.run_type === 'iteration');
  if (!b || b.error_occurred) {
    throw new Error(`BM_BotRunWarmFrames: ${b ? b.error_message : 'no result'}`);
  }
  return { mean: b['mean ms'], median: b['median ms'], median10: b['median of 10 ms'],
    kills: b.kills };
}

// Frames late for 60 a second on the phone of the runs above for a page that draws nothing but
// one full-screen pass of a three-tap fragment shader each frame, over 5 s.
async function fillYardstick(browser, deviceScaleFactor) {
  const context = await browser.newContext(
    { viewport: { width: 390, height: 844 }, deviceScaleFactor, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  // The viewport line as the game's page has it: without it a phone lays out 980 px wide.
  await page.setContent('<meta name="viewport" content="width=device-width,initial-scale=1">' +
    '<canvas style="position:fixed;inset:0;width:100vw;height:100vh"></canvas>');
  const at = await page.evaluate(() => new Promise((resolve) => {
    const canvas = document.querySelector('canvas');
    canvas.width = innerWidth * devicePixelRatio;
    canvas.height = innerHeight * devicePixelRatio;
    const gl = canvas.getContext('webgl2', { antialias: false, alpha: false });
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0, 1); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 uv; ' +
      'uniform sampler2D t; void main() { vec4 c = texture2D(t, uv) + texture2D(t, uv + 0.002) + ' +
      'texture2D(t, uv - 0.002); gl_FragColor = vec4(c.rgb / 3.0, 1.0); }'));
    gl.bindAttribLocation(program, 0, 'p');
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 256, 0, gl.RGBA, gl.UNSIGNED_BYTE,
      new Uint8Array(256 * 256 * 4).map((_, i) => i * 7));
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    const times = [];
    const frame = (t) => {
      times.push(t);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      if (t - times[0] < 5000) requestAnimationFrame(frame); else resolve(times);
    };
    requestAnimationFrame(frame);
  }));
  await context.close();
  let late = 0;
  for (let i = 11; i < at.length; ++i) if (at[i] - at[i - 1] > 1000 / 60 * 1.5) ++late;
  return { late, frames: at.length - 11 };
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
  const loads = await firstFrames(browser, origin, 5);
  const drawn = await browserRun(browser, origin, run);
  const headless = await browserRun(browser, origin, `${run}&headless`);
  console.log(`First frame drawn ${stats(loads).median} ms after navigation (desktop Chromium, ` +
    `the median of ${loads.length} loads: ${loads.join(', ')} ms)`);
  console.log(`CPU time of one frame, bot run of the arena, ${frames} frames:`);
  const line = (what, r) => console.log(`  ${what.padEnd(34)} mean ${r.mean.toFixed(2)} ms, ` +
    `median ${r.median.toFixed(2)} ms, p95 ${r.p95.toFixed(2)} ms (kills ${r.summary.kills})`);
  line('wasm, drawing with WebGL', drawn);
  line('wasm, headless', headless);
  console.log("A phone: the crowded late waves (10 live goblins), 390 x 844 at 3x, 600 frames:");
  for (const throttle of [1, 4]) {
    // Three more goblins than the last wave's seven at once.
    const r = await browserRun(browser, origin, phoneRun, { phone: true, throttle, crowd: 10 });
    console.log(`  CPU ${throttle}x slower${' '.repeat(22)} mean ${r.mean.toFixed(2)} ms, ` +
      `median ${r.median.toFixed(2)} ms, p95 ${r.p95.toFixed(2)} ms; ${r.late} of ${r.frames} ` +
      `frames late for 60 fps (live goblins at the end ${r.summary.liveEnemies}, kills ${r.summary.kills})`);
  }
  for (const scale of [3, 2]) {
    const r = await fillYardstick(browser, scale);
    console.log(`  yardstick at ${scale}x: one full-screen pass a frame and nothing else, ${r.late} of ` +
      `${r.frames} frames late`);
  }
  // Three rounds, each side right after the other; the middle round by its mean ratio.
  console.log(`wasm against native, like for like: the same headless bot run, the hero kept ` +
    `alive, frames ${warmUp + 1}-${warmUp + timed} of each run (after a ${warmUp}-frame warm-up):`);
  const rounds = [];
  for (let i = 0; i < 3; ++i) {
    const wasm = await warmRun(browser, origin);
    const nat = nativeWarmRun();
    rounds.push({ wasm, nat, mean: wasm.mean / nat.mean, median: wasm.median / nat.median,
      median10: wasm.median10 / nat.median10 });
    const same = wasm.kills === nat.kills ? '' : ' (the two sides played different games!)';
    const us = (r) => `mean ${(1000 * r.mean).toFixed(1)} us, median ` +
      `${(1000 * r.median).toFixed(1)} us (of 10 frames ${(1000 * r.median10).toFixed(1)} us)`;
    console.log(`  round ${i + 1}: wasm ${us(wasm)}; native ${us(nat)}; kills ${wasm.kills} and ` +
      `${nat.kills}${same}`);
  }
  const middle = [...rounds].sort((a, b) => a.mean - b.mean)[1];
  console.log(`  wasm / native: ${middle.mean.toFixed(2)}x (mean), ${middle.median.toFixed(2)}x ` +
    `(median), ${middle.median10.toFixed(2)}x (median of 10 frames); the rounds' means ` +
    `${rounds.map((r) => r.mean.toFixed(2) + 'x').join(', ')}; the page's clock steps ` +
    `${(1000 * middle.wasm.clockStep).toFixed(1)} us`);
} finally {
  await browser.close();
  server.kill();
}
