// What a visitor meets beyond the keys, in Chromium: the picture on the
// screen pixel for pixel at every device pixel ratio and after the ratio
// changes, a page without pinch or double-tap zoom, keys pressed while the
// program loads, the page opened from disk, and plain sentences when the
// program cannot load or stops. In Firefox, what needs neither Chromium's
// screenshots nor its own handling of requests: a broken site, a crash and
// the page from disk.
import { cpSync, mkdtempSync, rmSync, truncateSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  browserName, canvasState, decodePng, expected, expectShows, fitted, pictureDifference, placeOf,
  serveSite, sharedBrowser, siteDir, testPagesDir, waitForCanvasSize, waitForFirstTitle, watchedPage,
  withProgram,
} from './harness.mjs';

const shared = sharedBrowser();
const chromiumOnly = (what) => ({ skip: browserName !== 'chromium' && `needs Chromium's ${what}` });

// The program's files as the page asks for them, with its build's name.
const kProgramFile = /\/wyreno(-simd)?\.wasm(\?|$)/;
const kProgramScript = /\/wyreno\.js(\?|$)/;

// The screen's pixels under the canvas, from a screenshot at device scale
// with the keys guide put away, against the engine's picture for the
// canvas's size in device pixels, as far as the screen shows it (a canvas of
// a fractional CSS size may reach part of a pixel past the page's edge).
// Under a CDP session's own emulation the screenshot is the session's, as
// Playwright's would put its own viewport back for it.
async function screenDifference(page, operations, session = null) {
  const state = await canvasState(page);
  const { width, height } = state;
  const [left, top] = placeOf(state).map(Math.round);
  await page.evaluate(() => { document.getElementById('guide').style.visibility = 'hidden'; });
  const png = session
    ? Buffer.from((await session.send('Page.captureScreenshot', { format: 'png' })).data, 'base64')
    : await page.screenshot({ scale: 'device' });
  const shot = decodePng(png);
  await page.evaluate(() => { document.getElementById('guide').style.visibility = ''; });
  const [shownWidth, shownHeight] = [Math.min(width, shot.width - left), Math.min(height, shot.height - top)];
  const onScreen = Buffer.alloc(shownWidth * shownHeight * 4);
  for (let y = 0; y < shownHeight; ++y) {
    const from = ((top + y) * shot.width + left) * 4;
    shot.rgba.copy(onScreen, y * shownWidth * 4, from, from + shownWidth * 4);
  }
  return pictureDifference(onScreen, width, height, operations, shownWidth, shownHeight);
}

describe('a sharp picture', chromiumOnly('screenshots and zoom'), () => {
  // [CSS width, height, device pixel ratio]
  const screens = [[320, 240, 1], [320, 240, 1.25], [321, 243, 1.25], [322, 241, 1.5], [300, 200, 2], [130, 110, 3]];

  test('every pixel on the screen is the engine\'s, with no blend, at each device pixel ratio', async () => {
    for (const [width, height, ratio] of screens) {
      await withProgram(shared, { viewport: { width, height }, deviceScaleFactor: ratio }, async (page) => {
        const [deviceWidth, deviceHeight] = [Math.floor(width * ratio), Math.floor(height * ratio)];
        await waitForCanvasSize(page, ...fitted([deviceHeight, deviceHeight], [deviceWidth, deviceHeight]));
        await page.keyboard.press('Digit4');
        assert.equal(await screenDifference(page, ['colour:4']), null, `${width} x ${height} at ${ratio}`);
      });
    }
  });

  // Browser zoom: the CSS size shrinks as the ratio grows, the screen's
  // pixels stay (Chromium's emulation tells no change of the ratio alone;
  // the page tests in Firefox change only the ratio).
  test('zooming keeps the picture exact on the screen', async () => {
    await withProgram(shared, { viewport: { width: 400, height: 300 } }, async (page) => {
      const session = await page.context().newCDPSession(page);
      // The window keeps its length on the page: 300 x 300 CSS pixels, as
      // far as the zoomed page holds it.
      for (const zoom of [2, 1.25, 1.5, 1]) {
        const [width, height] = [Math.round(400 / zoom), Math.round(300 / zoom)];
        await session.send('Emulation.setDeviceMetricsOverride',
          { width, height, deviceScaleFactor: zoom, mobile: false });
        const side = Math.round(300 * zoom);
        await waitForCanvasSize(page, ...fitted([side, side], [Math.floor(width * zoom), Math.floor(height * zoom)]));
        await expectShows(page, [], `zoom ${zoom}`);
        assert.equal(await screenDifference(page, [], session), null, `zoom ${zoom} on the screen`);
      }
    });
  });
});

describe('a touch screen', chromiumOnly('touch events'), () => {
  test('double taps and pinches do not zoom or move the page', async () => {
    const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
    await withProgram(shared, phone, async (page) => {
      const session = await page.context().newCDPSession(page);
      const touch = (type, touchPoints) => session.send('Input.dispatchTouchEvent', { type, touchPoints });
      await page.touchscreen.tap(200, 200);
      await page.touchscreen.tap(200, 200);
      // Two fingers moving apart.
      await touch('touchStart', [{ x: 180, y: 300, id: 1 }, { x: 220, y: 300, id: 2 }]);
      for (let step = 1; step <= 10; ++step) {
        await touch('touchMove', [{ x: 180 - step * 10, y: 300, id: 1 }, { x: 220 + step * 10, y: 300, id: 2 }]);
      }
      await touch('touchEnd', []);
      const viewport = await page.evaluate(() => [visualViewport.scale, visualViewport.offsetLeft, visualViewport.offsetTop, scrollX, scrollY]);
      assert.deepEqual(viewport, [1, 0, 0, 0, 0]);
      await expectShows(page, [], 'after taps and a pinch');
    });
  });
});

describe('keys while the program loads', chromiumOnly('handling of requests'), () => {
  test('are kept and reach the program in order once it runs', async () => {
    await withWatched({ viewport: { width: 240, height: 200 } }, async (page) => {
      let release;
      const released = new Promise((resolve) => { release = resolve; });
      await page.route(kProgramFile, async (route) => { await released; await route.continue(); });
      await page.goto(shared.site.url);
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Digit4');
      await page.keyboard.press('Control+KeyF');  // still the browser's
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('KeyD');
      await page.keyboard.press('Digit7');  // only in this order is the colour 7
      assert.equal(await page.title(), 'Wyřeno');
      release();
      await waitForFirstTitle(page);
      await expectShows(page, ['ring+', 'colour:4', 'ring+', 'wheel+', 'colour:7'],
        'keys from the loading time');
    }, true);
  });
});

describe('a slow start', () => {
  // The boxes that must not move when the program arrives, on a phone.
  const layout = (page) => page.evaluate(() => ['screen', 'controls', 'status'].map((id) => {
    const { left, top, width, height } = document.getElementById(id).getBoundingClientRect();
    return [id, left, top, width, height];
  }));

  test('"Loading…" with its progress from the first paint, then the program, and nothing shifts',
    chromiumOnly('handling of requests'), async () => {
      const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
      await withWatched(phone, async (page) => {
        let release;
        const released = new Promise((resolve) => { release = resolve; });
        await page.route(kProgramFile, async (route) => { await released; await route.continue(); });
        await page.goto(shared.site.url, { waitUntil: 'commit' });
        await page.waitForSelector('#loading', { state: 'visible' });
        await page.touchscreen.tap(5, 5);
        const shown = await page.evaluate(() => ({
          text: document.getElementById('loading').textContent.trim(),
          status: document.getElementById('status').textContent,
          canvasShown: !document.getElementById('client').hidden && document.getElementById('client').width > 0,
        }));
        assert.deepEqual(shown, { text: 'Loading…', status: 'Loading…', canvasShown: false });
        const before = await layout(page);
        release();
        await page.waitForFunction(() => document.title.endsWith('%'));
        assert.deepEqual(await layout(page), before, 'the layout moved when the program arrived');
        const after = await page.evaluate(() => {
          const progress = document.getElementById('progress');
          return { hidden: document.getElementById('loading').hidden, value: progress.value, max: progress.max };
        });
        assert.equal(after.hidden, true);
        assert.ok(after.max > 1000 && after.value === after.max, `progress ${after.value} of ${after.max}`);
        await expectShows(page, [], 'loaded');
      }, true);
    });
});

// The module a browser gets: the SIMD one where it validates SIMD (as both
// test browsers do), else the plain one, which must then run as well.
describe('the module for the browser', () => {
  for (const [name, withoutSimd, module] of [
    ['a browser with SIMD', false, 'wyreno-simd.wasm'],
    ['a browser without SIMD', true, 'wyreno.wasm'],
  ]) {
    test(`${name} gets ${module} alone and runs it`, async () => {
      await withWatched({}, async (page) => {
        if (withoutSimd) {
          await page.addInitScript(() => {
            const validate = WebAssembly.validate;
            const simdOpcode = 0xfd;
            WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(simdOpcode) && validate(bytes);
          });
        }
        const modules = [];
        page.on('request', (request) => {
          const file = /\/(wyreno(-simd)?\.wasm)(\?|$)/.exec(new URL(request.url()).pathname + '?');
          if (file) modules.push(file[1]);
        });
        await page.goto(shared.site.url);
        await page.waitForFunction(() => document.title.endsWith('%'));
        assert.deepEqual(modules, [module]);
      }, true);
    });
  }
});

// A copy of the site to break, served and removed after the file's tests.
const copies = [];
after(() => copies.forEach((folder) => rmSync(folder, { recursive: true, force: true })));
function siteCopy(change) {
  const folder = mkdtempSync(path.join(tmpdir(), 'wyreno-site-'));
  copies.push(folder);
  cpSync(siteDir, folder, { recursive: true });
  change(folder);
  return folder;
}

// Runs body(page, problems) in a new page; checks the page's problems only
// if asked. Promise rejections that nothing handled count as problems.
async function withWatched(options, body, check = false) {
  const watched = await watchedPage(shared.browser, options);
  await watched.page.addInitScript(() => {
    window.addEventListener('unhandledrejection', (event) => {
      console.error(`unhandled rejection: ${event.reason}`);
    });
  });
  try {
    await body(watched.page, watched.problems);
  } finally {
    await watched.close();
  }
  if (check) watched.check();
}

async function shownNotice(page) {
  await page.waitForFunction(() => !document.getElementById('notice').hidden);
  return page.evaluate(() => ({
    text: document.getElementById('notice-text').textContent,
    startAgain: !document.getElementById('start-again').hidden,
  }));
}

const kMissing = /^Wyřeno could not be loaded: its program file is missing from this site\. Reloading will not help/;
const kDamaged = /^Wyřeno could not be loaded: its program file is damaged\. Reloading will not help/;
const kNetwork = /^Wyřeno could not be loaded: the connection to the site failed\. Please check the connection/;
const siteFault = (status) => new RegExp(`^Wyřeno could not be loaded: the site answered with an error \\(${status}\\) ` +
  'instead of its program file\\. The fault lies with the site, not with the connection');

describe('a program that cannot load', () => {
  // Both modules changed, so that the one the browser chooses is.
  const modules = (change) => (folder) => {
    for (const name of ['wyreno.wasm', 'wyreno-simd.wasm']) change(path.join(folder, name));
  };
  const cases = [
    ['the module missing', modules((file) => unlinkSync(file)), kMissing],
    ['the module truncated', modules((file) => truncateSync(file, 20_000)), kDamaged],
    ['the module another program', modules((file) => cpSync(path.join(testPagesDir, 'trace_digest.wasm'), file)), kDamaged],
    ['the module a web page', modules((file) => writeFileSync(file, '<!doctype html><p>Not found</p>')), kDamaged],
    ['wyreno.js missing', (folder) => unlinkSync(path.join(folder, 'wyreno.js')), kMissing],
    ['wyreno.js truncated', (folder) => truncateSync(path.join(folder, 'wyreno.js'), 3_000), kDamaged],
  ];

  for (const [name, change, sentence] of cases) {
    test(`${name}: a plain sentence, without "Start again"`, async () => {
      const site = await serveSite(siteCopy(change));
      try {
        await withWatched({}, async (page) => {
          await page.goto(site.url);
          const notice = await shownNotice(page);
          assert.match(notice.text, sentence);
          assert.equal(notice.startAgain, false);
        });
      } finally {
        await site.stop();
      }
    });
  }

  // [what, the request, how it fails, the sentence]. The module's request
  // reset before the program's script has arrived leaves its failure waiting
  // for the script: it must not surface as an unhandled rejection.
  const answers = [
    ['the connection broken while wyreno.js loads', kProgramScript, (route) => route.abort('connectionreset'), kNetwork],
    ['the module\'s request reset early', kProgramFile, (route) => route.abort('connectionreset'), kNetwork],
    ['the module refused (403)', kProgramFile, (route) => route.fulfill({ status: 403, body: 'Forbidden' }), siteFault(403)],
    ['the module failing on the site (500)', kProgramFile, (route) => route.fulfill({ status: 500, body: 'Oops' }), siteFault(500)],
    ['wyreno.js failing on the site (503)', kProgramScript, (route) => route.fulfill({ status: 503, body: '' }), siteFault(503)],
  ];
  for (const [name, request, fail, sentence] of answers) {
    test(`${name}: says so, offers "Start again", which then starts it`, chromiumOnly('handling of requests'), async () => {
      await withWatched({}, async (page, problems) => {
        let failing = true;
        await page.route(request, (route) => (failing ? fail(route) : route.continue()));
        // The script waits until the module's request has failed.
        await page.route(kProgramScript, async (route) => {
          await new Promise((resolve) => { setTimeout(resolve, 300); });
          await route.fallback();
        });
        await page.goto(shared.site.url);
        const notice = await shownNotice(page);
        assert.match(notice.text, sentence);
        assert.equal(notice.startAgain, true);
        failing = false;
        await page.click('#start-again');
        await page.waitForFunction(() => document.title.endsWith('%'));
        await expectShows(page, [], 'started again');
        assert.deepEqual(problems.filter((problem) => /unhandled|Uncaught|page error/.test(problem)), []);
      });
    });
  }
});

describe('a program that stops', () => {
  test('a trap while running: a plain sentence and "Start again", which runs a new instance', async () => {
    await withWatched({ viewport: { width: 200, height: 160 } }, async (page, problems) => {
      await page.goto(shared.site.url);
      await waitForFirstTitle(page);
      await page.evaluate(() => {
        window.putImageData = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = () => {
          throw new WebAssembly.RuntimeError('unreachable');
        };
      });
      await page.keyboard.press('ArrowRight');
      assert.deepEqual(await shownNotice(page),
        { text: 'Wyřeno stopped because of an internal error.', startAgain: true });
      assert.match(problems.join('\n'), /unreachable/);

      await page.evaluate(() => {
        CanvasRenderingContext2D.prototype.putImageData = window.putImageData;
        document.getElementById('start-again').click();
      });
      await page.waitForFunction(() => document.title.endsWith('%'));
      await page.keyboard.press('ArrowUp');
      await expectShows(page, ['wheel+'], 'a key after starting again');
    });
  });

  // No failing start of the window can be brought about from outside, so a
  // stand-in for the program's script ends at once with each code.
  test('an end with a failure code says the window could not open; the code goes to the console',
    chromiumOnly('handling of requests'), async () => {
      for (const code of [1, 2]) {
        await withWatched({}, async (page) => {
          const messages = [];
          page.on('console', (message) => messages.push(message.text()));
          await page.route(kProgramScript, (route) => route.fulfill({
            contentType: 'text/javascript',
            body: `window.createWyreno = (program) => { program.onExit(${code}); return Promise.resolve(program); };`,
          }));
          await page.goto(shared.site.url);
          assert.deepEqual(await shownNotice(page),
            { text: 'Wyřeno stopped because it could not open its window.', startAgain: true });
          assert.ok(messages.some((text) => text.includes(`exit code ${code}`)), messages.join('\n'));
        }, true);
      }
    });
});

describe('the page opened from disk', () => {
  test('runs the program from its files', async () => {
    await withWatched({ viewport: { width: 240, height: 200 } }, async (page) => {
      // No service worker is asked for: browsers keep none for files on disk.
      await page.addInitScript(() => {
        window.workersAskedFor = 0;
        const container = window.ServiceWorkerContainer?.prototype;
        if (container) {
          const register = container.register;
          container.register = function (...args) {
            window.workersAskedFor += 1;
            return register.apply(this, args);
          };
        }
      });
      await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
      await waitForFirstTitle(page);
      await page.keyboard.press('ArrowUp');
      await expectShows(page, ['wheel+'], 'from disk');
      assert.equal(await page.evaluate(() => window.workersAskedFor), 0);
      // Nor the manifest, which a browser cannot fetch from disk.
      assert.equal(await page.evaluate(() => document.querySelector('link[rel=manifest]')), null);
    }, true);
  });

  const cases = [
    ['wyreno-wasm.js missing', (copy) => unlinkSync(path.join(copy, 'wyreno-wasm.js')),
      /^Wyřeno could not be loaded: the file wyreno-wasm\.js is missing from the folder of this page\./],
    ['wyreno-wasm.js damaged', (copy) => truncateSync(path.join(copy, 'wyreno-wasm.js'), 30_000),
      /^Wyřeno could not be loaded: the file wyreno-wasm\.js in the folder of this page is damaged\./],
    ['wyreno-wasm.js another script', (copy) => writeFileSync(path.join(copy, 'wyreno-wasm.js'), 'window.other = 1;\n'),
      /^Wyřeno could not be loaded: the file wyreno-wasm\.js in the folder of this page is damaged\./],
    ['wyreno.js missing', (copy) => unlinkSync(path.join(copy, 'wyreno.js')),
      /^Wyřeno could not be loaded: the file wyreno\.js is missing from the folder of this page\./],
  ];
  for (const [name, change, sentence] of cases) {
    test(`${name}: names the file`, async () => {
      const folder = siteCopy(change);
      await withWatched({}, async (page) => {
        await page.goto(pathToFileURL(path.join(folder, 'index.html')).href);
        const notice = await shownNotice(page);
        assert.match(notice.text, sentence);
        assert.equal(notice.startAgain, false);
      });
    });
  }
});
