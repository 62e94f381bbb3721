// The web build in a real browser: Debian's Chromium as a phone (touch, 390 x 844 at 3x, and
// the other common shapes), driven like a player. Serves build-web/ (or $WB_WEB_DIR) with
// web/serve.py. With $WB_SCREENSHOTS set to a folder, every phone shape leaves its pictures of
// the menu, play and the game over there, to look at.
// Run: node --test web/browser.test.mjs (scripts/test.sh does, after scripts/build_web.sh).
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.WB_WEB_DIR || path.join(here, '..', 'build-web');
const phone = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};
// The shapes the game must fill: the narrowest common phone, today's most common one, a tall
// one, and a tablet.
const shapes = [
  { name: 'phone 360x640', viewport: { width: 360, height: 640 }, deviceScaleFactor: 3 },
  { name: 'phone 390x844', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  { name: 'phone 412x915', viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625 },
  { name: 'tablet 768x1024', viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2 },
].map((s) => ({ ...s, isMobile: true, hasTouch: true }));
const kWait = 20000;  // ms for anything the game should show; SwiftShader draws slowly

let server, origin, browser;

before(async () => {
  server = spawn('python3', [path.join(here, 'serve.py'), site, '--port', '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  origin = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /http:\/\/[^\s]+\//.exec(text);
      if (m) resolve(m[0].replace(/\/$/, ''));
    });
    server.on('exit', (code) => reject(new Error(`serve.py ended with code ${code}`)));
  });
  const executablePath = process.env.WB_CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  browser = await chromium.launch({ executablePath });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// One page of the game with its console: every line is kept, and an error line or an
// uncaught exception fails whatever is waiting at once, naming it.
class GamePage {
  constructor(page) {
    this.page = page;
    this.lines = [];
    this.errors = [];
    this.waiters = [];
    page.on('console', (m) => this.take(m.type() === 'error' ? 'error' : 'line', m.text()));
    page.on('pageerror', (e) => this.take('error', `uncaught: ${e.message}`));
  }

  static async open(context) {
    return new GamePage(await context.newPage());
  }

  take(kind, text) {
    this.lines.push(text);
    if (kind === 'error') this.errors.push(text);
    for (const w of [...this.waiters]) w.check();
  }

  // The first line from `from` on that matches; rejects on an error line or after `ms`.
  waitForLine(pattern, { from = 0, ms = kWait } = {}) {
    return new Promise((resolve, reject) => {
      const waiter = {
        check: () => {
          if (this.errors.length) return done(reject, this.failure(`waiting for ${pattern}`));
          const line = this.lines.slice(from).find((l) => pattern.test(l));
          if (line !== undefined) done(resolve, line);
        },
      };
      const timer = setTimeout(
        () => done(reject, this.failure(`no line ${pattern} within ${ms} ms`)), ms);
      const done = (settle, value) => {
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== waiter);
        settle(value);
      };
      this.waiters.push(waiter);
      waiter.check();
    });
  }

  failure(what) {
    const errors = this.errors.length ? `\nthe page logged errors:\n  ${this.errors.join('\n  ')}` : '';
    const tail = this.lines.slice(-15).join('\n  ');
    return new Error(`${what}${errors}\nlast lines of the page:\n  ${tail}`);
  }

  assertNoErrors() {
    if (this.errors.length) throw this.failure('the page logged errors');
  }

  async goto(query) {
    await this.page.goto(`${origin}/${query}`);
  }

  async reload() {
    await this.page.reload();
  }

  // A finger held for `ms` at a point of the page (CSS pixels), then lifted.
  async hold(x, y, ms) {
    const cdp = await this.page.context().newCDPSession(this.page);
    const at = [{ x, y, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at });
    await this.page.waitForTimeout(ms);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  // How many different colours the page shows: a drawn arena has hundreds, a blank or
  // single-colour canvas one or two. With `edges`, the colours of each edge row and column of
  // the picture instead ({top, bottom, left, right}): a bar has one.
  async colours({ edges = false, png } = {}) {
    png = (png || (await this.page.screenshot())).toString('base64');
    return this.page.evaluate(async ([data, edges]) => {
      const img = new Image();
      img.src = `data:image/png;base64,${data}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const count = (x, y, w, h) => {
        const px = g.getImageData(x, y, w, h).data;
        const seen = new Set();
        for (let i = 0; i < px.length; i += 4) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
        return seen.size;
      };
      if (!edges) return count(0, 0, c.width, c.height);
      return {
        top: count(0, 0, c.width, 1), bottom: count(0, c.height - 1, c.width, 1),
        left: count(0, 0, 1, c.height), right: count(c.width - 1, 0, 1, c.height),
      };
    }, [png, edges]);
  }

  // Every button on screen, in CSS pixels.
  buttons() {
    return this.page.evaluate(() => Module.wbButtons());
  }
}

// The way into the arena, as a player takes it: the main menu opens (on a first launch under
// the privacy dialog, which is answered), a tap on Play, the fade into the arena.
const menu = {
  consent: 'ConsentDialog/Panel/Buttons/confirm',
  play: 'MainMenu/Canvas/Main/Play',
  arena: /^\[info\] Scene Game loaded, fading in$/,
};

// Taps the middle of a UI object; false when it is not on screen.
async function tapObject(game, path) {
  const at = await game.page.evaluate((p) => Module.wbObjectCentre(p), path);
  if (!at) return false;
  await game.page.touchscreen.tap(at.x, at.y);
  return true;
}

// Opens the game (or reloads it) with the given query and plays on from the menu to the arena.
async function enterArena(game, query = '', { reload = false, stay = false } = {}) {
  const from = game.lines.length;
  if (reload) await game.reload();
  else if (!stay) await game.goto(query ? `?${query}` : '');
  await game.page.waitForFunction(
      (path) => typeof Module !== 'undefined' && Module.wbObjectCentre &&
          Module.wbObjectCentre(path),
      menu.play, { timeout: kWait });
  // The tutorial has tests of its own: this player has been through it.
  await game.page.evaluate(() => Module.wbSetting('WB_IntroFinished', 1));
  const deadline = Date.now() + kWait;
  // Taps while the menu lifts in from black are not taken, so tap again until the fade starts.
  while (!game.lines.slice(from).some((l) => menu.arena.test(l))) {
    if (Date.now() > deadline) throw game.failure('the Play button never led to the arena');
    if (!(await tapObject(game, menu.consent))) await tapObject(game, menu.play);
    await game.page.waitForTimeout(400);
  }
  return game.waitForLine(/^\[info\] Selected Weapon: /, { from });
}

// The centre of the arena's picture, in CSS pixels.
function middle() {
  return { x: phone.viewport.width / 2, y: phone.viewport.height / 2 };
}

describe('the game in a phone browser', () => {
  test('a tap is one press and one release', async () => {
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    // The engine demo logs every press and release on its room.
    await game.goto('?scene=EngineDemo');
    await game.waitForLine(/^\[info\] Demo scene '.*' is running$/);
    const { x, y } = middle();
    await game.page.touchscreen.tap(x, y + 150);
    await game.waitForLine(/^\[info\] Pointer released at frame/);
    await game.page.waitForTimeout(500);  // time for a press made twice to show
    const count = (re) => game.lines.filter((l) => re.test(l)).length;
    // SDL turns a touch into a finger and a mouse event, and the browser may add mouse
    // events of its own: none of them may count as a second press.
    assert.equal(count(/^\[info\] Pointer pressed at frame/), 1, game.lines.join('\n'));
    assert.equal(count(/^\[info\] Pointer released at frame/), 1, game.lines.join('\n'));
    game.assertNoErrors();
    await context.close();
  });

  test('every lifted finger fires, after a tap or a hold', async () => {
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    await enterArena(game, 'seed=3&seconds=6&summary');
    const first = await game.waitForLine(/^\[info\] First frame drawn \d+ ms/);
    console.log(`    ${first.replace('[info] ', '')}`);
    const { x, y } = middle();
    await game.page.touchscreen.tap(x, y);
    await game.page.waitForTimeout(1200);  // past the gun's reload
    await game.hold(x, y, 700);
    const summary = JSON.parse(await game.waitForLine(/^\{.*"shots"/));
    assert.equal(summary.shots, 2, JSON.stringify(summary));
    game.assertNoErrors();
    await context.close();
  });

  test('a setting changed before a reload is still set after it', async () => {
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    assert.equal(await enterArena(game), '[info] Selected Weapon: shotgun');
    // The stored weapon choice, written the way the game writes it, then copied to IndexedDB.
    await game.page.evaluate(() => Module.wbSetting('WB_SelectedWeapon', 2));
    await game.page.evaluate(() => Module.wbStorageIdle());
    const weapon = await enterArena(game, '', { reload: true });
    assert.equal(weapon, '[info] Selected Weapon: crossbow');
    assert.equal(await game.page.evaluate(() => Module.wbSetting('WB_SelectedWeapon')), 2);
    game.assertNoErrors();
    await context.close();
  });

  test('two tabs keep each other\'s settings, and a reload at once after a write keeps it',
    async () => {
      const context = await browser.newContext(phone);
      const ready = async (game) => {
        await game.goto('?scene=EngineDemo');
        await game.page.waitForFunction(() => window.Module && Module.wbSetting);
      };
      const a = await GamePage.open(context);
      const b = await GamePage.open(context);
      await ready(a);
      await ready(b);  // both have read the settings before either writes
      await a.page.evaluate(() => Module.wbSetting('WB_WeaponCrossbowUnlocked', 1));
      await a.page.evaluate(() => Module.wbStorageIdle());
      await b.page.evaluate(() => Module.wbSetting('WB_IntroFinished', 1));
      await b.reload();  // no waiting for the write to reach IndexedDB
      await b.page.waitForFunction(() => window.Module && Module.wbSetting);
      for (const key of ['WB_WeaponCrossbowUnlocked', 'WB_IntroFinished'])
        assert.equal(await b.page.evaluate((k) => Module.wbSetting(k), key), 1, key);
      a.assertNoErrors();
      b.assertNoErrors();
      await context.close();
    });

  test('an address that ends the game at once says so instead of loading', async () => {
    const cases = [
      ['?help', /usage: whirlboom/],
      ['?log-level=off&scene=NoSuch', /The game stopped \(exit code 1\)/],
      ['?data-dir=/saves', /--data-dir cannot be used in the browser/],
      ['?headless&scene=EngineDemo', /Playing without a picture/],
    ];
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    for (const [query, shown] of cases) {
      await game.goto(query);
      // A loaded machine can take a while to start the game again for each address.
      await game.page.waitForFunction(
        (source) => new RegExp(source).test(document.getElementById('status').textContent),
        shown.source, { timeout: 90000 });
    }
    await context.close();
  });

  test('without IndexedDB the game warns and goes on with its settings in memory', async () => {
    const context = await browser.newContext(phone);
    // As in a private window that refuses storage.
    await context.addInitScript(() => {
      indexedDB.open = () => { throw new Error('storage is switched off'); };
    });
    const game = await GamePage.open(context);
    await enterArena(game);
    await game.waitForLine(/^\[warning\] Stored settings could not be read from the browser/);
    await game.page.evaluate(() => Module.wbSetting('WB_SelectedWeapon', 2));
    await game.waitForLine(/^\[warning\] Stored settings could not be saved in the browser/);
    assert.equal(await game.page.evaluate(() => Module.wbSetting('WB_SelectedWeapon')), 2);
    await game.waitForLine(/^\[info\] First frame drawn/);
    game.assertNoErrors();
    await context.close();
  });

  test('the picture is real, and comes back after the graphics context is lost', async () => {
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    await enterArena(game, 'seed=4');
    await game.waitForLine(/^\[info\] First frame drawn/);
    const before = await game.colours();
    assert.ok(before > 100, `only ${before} colours on the page`);

    await game.page.evaluate(() => {
      // WebGL 2 where the browser has it (the replay's pictures come back through its buffers).
      const canvas = document.querySelector('canvas');
      const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
      window.loseContext = gl.getExtension('WEBGL_lose_context');
      window.loseContext.loseContext();
    });
    await game.waitForLine(/^\[warning\] Graphics context lost/);
    await game.page.evaluate(() => window.loseContext.restoreContext());
    await game.waitForLine(/^\[info\] Graphics context restored$/);
    await game.page.waitForTimeout(500);
    const after = await game.colours();
    assert.ok(after > 100, `only ${after} colours after the context came back`);
    // The run went on: the hero still fires.
    const { x, y } = middle();
    await game.page.touchscreen.tap(x, y);
    game.assertNoErrors();
    await context.close();
  });

  test('the canvas fills the screen at the pixel ratio, and the page stays put', async () => {
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    await enterArena(game);
    const page = await game.page.evaluate(() => {
      const canvas = document.querySelector('canvas');
      const box = canvas.getBoundingClientRect();
      const style = getComputedStyle(canvas);
      const longPress = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      canvas.dispatchEvent(longPress);
      window.scrollTo(0, 500);
      return {
        box: [box.left, box.top, box.width, box.height],
        pixels: [canvas.width, canvas.height],
        touchAction: style.touchAction,
        userSelect: style.userSelect || style.webkitUserSelect,
        longPressMenu: !longPress.defaultPrevented,
        scrolled: window.scrollY,
        zoomable: !/user-scalable=no/.test(document.querySelector('meta[name=viewport]').content),
      };
    });
    assert.deepEqual(page, {
      box: [0, 0, 390, 844],
      pixels: [1170, 2532],
      touchAction: 'none',
      userSelect: 'none',
      longPressMenu: false,
      scrolled: 0,
      zoomable: false,
    });
    game.assertNoErrors();
    await context.close();
  });

  test('the notch reaches the UI as a safe-area inset of the picture', async (t) => {
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    await enterArena(game);
    await game.waitForLine(/^\[info\] First frame drawn/);
    const cdp = await context.newCDPSession(game.page);
    try {
      await cdp.send('Emulation.setSafeAreaInsetsOverride',
        { insets: { top: 100, bottom: 40, left: 0, right: 0 } });
    } catch (e) {
      t.skip(`this Chromium cannot pretend to have a notch: ${e.message}`);
      await context.close();
      return;
    }
    // The picture fills the phone, so the notch's 100 CSS pixels are 300 of its own at 3x, and
    // the home bar's 40 are 120.
    await game.page.waitForFunction(() => Module.wbSafeArea().top > 0);
    assert.deepEqual(await game.page.evaluate(() => Module.wbSafeArea()),
      { left: 0, top: 300, right: 0, bottom: 120 });
    // The HUD moved down out of the notch: the pause button sits below it.
    const pause = (await game.buttons()).find((b) => b.path === 'HUD/Safe/Pause');
    assert.ok(pause && pause.y >= 100, JSON.stringify(pause));
    game.assertNoErrors();
    await context.close();
  });

  test('a hidden page stops the sound and a shown one starts it again', async () => {
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    await enterArena(game);
    const { x, y } = middle();
    await game.page.touchscreen.tap(x, y);  // the gesture that lets sound start
    const state = () => game.page.evaluate(() => Module.SDL2.audioContext.state);
    await game.page.waitForFunction(() => Module.SDL2?.audioContext?.state === 'running');
    const setHidden = (hidden) => game.page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', {
        configurable: true, get: () => (h ? 'hidden' : 'visible'),
      });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await game.page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended');
    await setHidden(false);
    await game.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running');
    assert.equal(await state(), 'running');
    game.assertNoErrors();
    await context.close();
  });

  test('a bad address shows what is wrong instead of loading for ever', async () => {
    const context = await browser.newContext(phone);
    const game = await GamePage.open(context);
    await game.goto('?frames=soon');
    await game.page.waitForFunction(
      () => /--frames/.test(document.getElementById('status').textContent));
    assert.ok(game.errors.some((e) => /--frames/.test(e)), game.errors.join('\n'));
    await context.close();
  });
});

// Asserts every button on screen is at least 44 x 44 CSS pixels and inside the page.
async function assertThumbSized(game, shape, where) {
  const buttons = await game.buttons();
  assert.ok(buttons.length > 0, `no buttons on ${where}`);
  for (const b of buttons) {
    const what = `${shape.name}, ${where}: ${b.path} is ${b.width.toFixed(1)} x ${b.height.toFixed(1)}`;
    assert.ok(b.width >= 44 && b.height >= 44, what);
    assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= shape.viewport.width + 0.5 &&
      b.y + b.height <= shape.viewport.height + 0.5, `${what}, off the page at ${b.x},${b.y}`);
  }
}

// Asserts the picture reaches every edge of the page: no edge row or column is one flat bar.
async function assertNoBars(game, shape, where) {
  const png = await game.page.screenshot();
  if (process.env.WB_SCREENSHOTS) {
    mkdirSync(process.env.WB_SCREENSHOTS, { recursive: true });
    const name = `${shape.name.replace(/\W+/g, '-')}-${where}.png`;
    writeFileSync(path.join(process.env.WB_SCREENSHOTS, name), png);
  }
  const edges = await game.colours({ edges: true, png });
  for (const [edge, n] of Object.entries(edges))
    assert.ok(n > 4, `${shape.name}, ${where}: the ${edge} edge has ${n} colours: a bar`);
}

// The hero falls (as from a goblin's blow) and the game-over screen comes.
async function dieAndWaitForGameOver(game) {
  const from = game.lines.length;
  // A hit may have left him invincible for a moment.
  assert.ok(await game.page.evaluate(
    () => Module.wbCall('Hero', 'BecomeMortal') && Module.wbCall('Hero', 'Kill')));
  await game.waitForLine(/^\[info\] Showing game over screen$/, { from });
  // Past the screen's pop-in.
  await game.page.waitForTimeout(800);
}

describe('every shape of phone and tablet', () => {
  for (const shape of shapes) {
    test(`${shape.name}: the whole screen, thumb-sized buttons, menu to game over`, async () => {
      const context = await browser.newContext(shape);
      const game = await GamePage.open(context);
      await game.goto('?seed=2');
      await game.page.waitForFunction(
          (p) => typeof Module !== 'undefined' && Module.wbObjectCentre && Module.wbObjectCentre(p),
          menu.consent, { timeout: kWait });
      await game.page.waitForTimeout(700);  // the menu lifts in from black
      const canvas = await game.page.evaluate(() => {
        const c = document.querySelector('canvas');
        return [c.width, c.height];
      });
      const want = [shape.viewport.width, shape.viewport.height].map((v) => v * shape.deviceScaleFactor);
      assert.ok(Math.abs(canvas[0] - want[0]) <= 1 && Math.abs(canvas[1] - want[1]) <= 1,
        `the canvas has ${canvas} pixels, not ${want}`);
      await assertThumbSized(game, shape, 'the privacy dialog');
      await assertNoBars(game, shape, 'menu');
      await enterArena(game, '', { stay: true });
      await game.waitForLine(/^\[info\] First frame drawn/);
      await game.page.waitForTimeout(700);
      await assertThumbSized(game, shape, 'the arena');
      await assertNoBars(game, shape, 'play');
      await dieAndWaitForGameOver(game);
      await assertThumbSized(game, shape, 'the game-over screen');
      await assertNoBars(game, shape, 'game-over');
      game.assertNoErrors();
      await context.close();
    });
  }

  test('a phone held sideways asks to be turned, and pauses the run', async () => {
    const context = await browser.newContext({ ...shapes[1], viewport: { width: 844, height: 390 } });
    const game = await GamePage.open(context);
    await game.goto('');
    await game.page.waitForFunction(() => typeof Module !== 'undefined' && Module.wbSetting,
      null, { timeout: kWait });
    const turn = await game.page.evaluate(async () => {
      const el = document.getElementById('turn');
      const img = el.querySelector('img');
      await img.decode();
      return { display: getComputedStyle(el).display, text: el.textContent, width: img.naturalWidth };
    });
    assert.deepEqual(turn, { display: 'flex', text: 'Turn your phone upright', width: 384 });
    // Upright again, the game goes on.
    await game.page.setViewportSize({ width: 390, height: 844 });
    assert.equal(await game.page.evaluate(() => getComputedStyle(document.getElementById('turn')).display),
      'none');
    await enterArena(game, '', { stay: true });
    game.assertNoErrors();
    await context.close();
  });

  test('a desktop window of any shape shows the picture upright, centred on bricks', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 600 } });
    const game = await GamePage.open(context);
    // A player past the tutorial, whose HUD shows from the start.
    await game.goto('?scene=MainMenu&headless');
    await game.page.waitForFunction(() => typeof Module !== 'undefined' && Module.wbSetting,
      null, { timeout: kWait });
    await game.page.evaluate(async () => {
      Module.wbSetting('WB_IntroFinished', 1);
      Module.wbSetting('WB_IntroPart1Played', 1);
      await Module.wbStorageIdle();
    });
    await game.goto('?scene=Game&seed=1');
    await game.waitForLine(/^\[info\] First frame drawn/);
    await game.page.waitForTimeout(500);
    const png = await game.page.screenshot();
    const edges = await game.colours({ edges: true, png });
    assert.ok(edges.left > 1 && edges.right > 1, JSON.stringify(edges));
    assert.equal(await game.page.evaluate(() => getComputedStyle(document.getElementById('turn')).display),
      'none');
    // The picture is 3:4 at most: 450 of the 1280 CSS pixels, centred.
    const pause = (await game.buttons()).find((b) => b.path === 'HUD/Safe/Pause');
    assert.ok(pause.x + pause.width <= 640 + 225 && pause.x + pause.width > 640 + 150,
      JSON.stringify(pause));
    game.assertNoErrors();
    await context.close();
  });
});

describe('installed and offline', () => {
  test('the manifest, a controlling service worker, and play with the network off', async () => {
    const context = await browser.newContext(shapes[1]);
    const game = await GamePage.open(context);
    await game.goto('');
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null,
      null, { timeout: kWait });
    const manifest = await game.page.evaluate(async () => {
      const href = document.querySelector('link[rel=manifest]').href;
      const m = await (await fetch(href)).json();
      for (const icon of m.icons) {
        const img = new Image();
        img.src = new URL(icon.src, href);
        await img.decode();
        icon.drawn = `${img.naturalWidth}x${img.naturalHeight}`;
      }
      return m;
    });
    assert.equal(manifest.name, 'Whirlboom');
    assert.equal(manifest.short_name, 'Whirlboom');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    assert.deepEqual(manifest.icons.map((i) => [i.sizes, i.drawn, i.purpose]), [
      ['192x192', '192x192', 'any'], ['512x512', '512x512', 'any'],
      ['512x512', '512x512', 'maskable']]);

    await context.setOffline(true);
    await enterArena(game, 'seed=3&seconds=9&summary');
    await game.waitForLine(/^\[info\] First frame drawn/);
    const { x, y } = middle();
    await game.page.touchscreen.tap(x, y);
    const summary = JSON.parse(await game.waitForLine(/^\{.*"shots"/));
    assert.equal(summary.shots, 1, JSON.stringify(summary));
    game.assertNoErrors();
    await context.close();
  });
});

// The frames of a GIF: its image descriptors, walked block by block.
function gifFrames(bytes) {
  assert.equal(bytes.subarray(0, 6).toString('latin1'), 'GIF89a');
  let at = 13 + ((bytes[10] & 0x80) ? 3 << ((bytes[10] & 7) + 1) : 0);
  const skipSubBlocks = () => { while (bytes[at] !== 0) at += bytes[at] + 1; at += 1; };
  let frames = 0;
  for (;;) {
    const block = bytes[at++];
    if (block === 0x3b) return frames;
    if (block === 0x21) {
      at += 1;
      skipSubBlocks();
    } else if (block === 0x2c) {
      const flags = bytes[at + 8];
      at += 9 + ((flags & 0x80) ? 3 << ((flags & 7) + 1) : 0) + 1;
      skipSubBlocks();
      frames += 1;
    } else {
      throw new Error(`not a GIF block at ${at - 1}: ${block}`);
    }
  }
}

describe('the replay', () => {
  test('SAVE GIF downloads the last five seconds as a GIF of 75 frames', async () => {
    const context = await browser.newContext(shapes[1]);
    const game = await GamePage.open(context);
    await enterArena(game, 'seed=6');
    await game.page.waitForTimeout(5500);  // a full clip's worth of play
    await dieAndWaitForGameOver(game);
    const from = game.lines.length;
    const download = game.page.waitForEvent('download');
    assert.ok(await tapObject(game, 'Screens/GameOverScreen/Panel/SaveGif'));
    const file = await download;
    assert.match(file.suggestedFilename(), /^whirlboom-\d{8}-\d{6}\.gif$/);
    const bytes = readFileSync(await file.path());
    assert.equal(gifFrames(bytes), 75);
    await game.waitForLine(/^\[info\] Downloaded the replay as whirlboom-.*\.gif$/, { from });
    assert.ok(await game.page.evaluate(
      () => Module.wbObjectCentre('Screens/GameOverScreen/Panel/Saved') !== null));
    game.assertNoErrors();
    await context.close();
  });
});
