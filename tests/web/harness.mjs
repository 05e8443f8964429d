// What every browser test needs: the site served on 127.0.0.1 by the
// project's own server, the system's Chromium driven by playwright-core (or,
// with WYRENO_BROWSER=firefox, Firefox ESR through firefox.mjs; with
// WYRENO_BROWSER=webkit, WebKitGTK through webkit.mjs), and a page that fails
// the test on any page error or console error.
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumPath } from './browsers.mjs';
import { launchFirefox } from './firefox.mjs';
import { launchWebKit } from './webkit.mjs';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The web build's folder, from the environment that CTest sets, or
// build/web for a run by hand: the site to serve is its site/ folder, and
// the test and benchmark programs' pages are in test/.
export const webBuildDir = process.env.WYRENO_WEB_DIR ?? path.join(sourceDir, 'build/web');
export const siteDir = path.join(webBuildDir, 'site');
export const testPagesDir = path.join(webBuildDir, 'test');

// The browser the tests run in: chromium, firefox or webkit.
export const browserName = process.env.WYRENO_BROWSER ?? 'chromium';

// A test's skip reason where WebKit, driven over classic WebDriver, cannot
// be given what the test needs (a touch screen, another device pixel ratio,
// a script before the page's own); false elsewhere.
export function notInWebKit(what) {
  return browserName === 'webkit' && `classic WebDriver gives WebKit no ${what}`;
}

// Starts scripts/serve-web on a free port and resolves to { url, stop }; its
// responses say "Cache-Control: no-store" unless cacheControl names another,
// and carry these headers ("Name: value") besides.
export async function serveSite(folder = siteDir, { cacheControl, headers = [] } = {}) {
  const caching = cacheControl ? ['--cache-control', cacheControl] : [];
  // The server ends with its standard input, so also when this process is killed.
  const server = spawn(
    'python3', [path.join(sourceDir, 'scripts/serve-web'), folder, ...caching, '--until-stdin-closes',
      ...headers.flatMap((header) => ['--header', header])],
    { stdio: ['pipe', 'pipe', 'inherit'] },
  );
  const lines = createInterface({ input: server.stdout });
  const [first] = await Promise.race([
    once(lines, 'line'),
    once(server, 'exit').then(([code]) => {
      throw new Error(`the site server ended at once (exit code ${code})`);
    }),
  ]);
  return {
    url: first.trim(),
    stop: async () => {
      if (server.exitCode === null) {
        const exited = once(server, 'exit');
        server.stdin.end();
        await exited;
      }
    },
  };
}

// Chromium runs without network services, GPU or sandbox, which a root user
// inside a container lacks.
export const chromiumOptions = {
  executablePath: chromiumPath,
  headless: true,
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
};

// The headless browser with a fresh profile (playwright-core gives every
// launch a new temporary --user-data-dir and removes it at close).
export function launchBrowser() {
  if (browserName === 'firefox') {
    return launchFirefox();
  }
  if (browserName === 'webkit') {
    return launchWebKit();
  }
  return chromium.launch(chromiumOptions);
}

// A new page that records page errors and console errors; check() throws
// when there were any.
export async function watchedPage(browser, options = {}) {
  const context = await browser.newContext({ viewport: { width: 320, height: 240 }, ...options });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  return {
    page,
    problems,
    check() {
      if (problems.length > 0) {
        throw new Error(`the page reported problems:\n${problems.join('\n')}`);
      }
    },
    close: () => context.close(),
  };
}

// ---- What the page must show ---------------------------------------------------

const expectedPicture = process.env.WYRENO_EXPECTED_PICTURE;

// The title as the tab shows it: Windows-1250 decoded, each space a no-break
// space (document.title would collapse runs of plain spaces).
export function shownTitle(windows1250Bytes) {
  return new TextDecoder('windows-1250').decode(windows1250Bytes).replace(/ /g, '\u00a0');
}

// The engine's title and RGBA pixels for a client area after the operations
// (ring+, wheel-, colour:3...; see expected_picture.cpp) from the initial
// settings.
export function expected(width, height, operations = []) {
  if (!expectedPicture) {
    throw new Error('WYRENO_EXPECTED_PICTURE names no expected_picture program');
  }
  const output = execFileSync(expectedPicture, [String(width), String(height), ...operations], {
    maxBuffer: 64 << 20,
  });
  const newline = output.indexOf(0x0a);
  return { title: shownTitle(output.subarray(0, newline)), pixels: output.subarray(newline + 1) };
}

// The canvas: its size, where it lies in the work area (the canvas's
// parent: the part of the page the site's touch controls leave), and its
// pixels read back with getImageData.
export async function canvasState(page) {
  const state = await page.evaluate(() => {
    const canvas = document.getElementById('client');
    const box = canvas.getBoundingClientRect();
    const work = canvas.parentElement.getBoundingClientRect();
    let pixels = '';
    if (canvas.width > 0 && canvas.height > 0) {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const chunk = 0x8000;
      for (let i = 0; i < data.length; i += chunk) {
        pixels += String.fromCharCode.apply(null, data.subarray(i, i + chunk));
      }
    }
    return {
      width: canvas.width,
      height: canvas.height,
      box: [box.left, box.top, box.width, box.height],
      hidden: canvas.hidden,
      ratio: window.devicePixelRatio,
      work: [work.left, work.top, work.width, work.height],
      page: [window.innerWidth, window.innerHeight],
      pixels: btoa(pixels),
    };
  });
  return { ...state, pixels: Buffer.from(state.pixels, 'base64') };
}

// Null when the canvas's pixels (RGBA, from its top left corner, shownWidth x
// shownHeight of a width x height client) show what the tests' model draws
// after the operations; else how they differ, as the model tells.
export function pictureDifference(actual, width, height, operations = [],
  shownWidth = width, shownHeight = height) {
  if (actual.length !== shownWidth * shownHeight * 4) {
    return `the canvas has ${actual.length / 4} pixels, not ${shownWidth} x ${shownHeight}`;
  }
  if (!expectedPicture) {
    throw new Error('WYRENO_EXPECTED_PICTURE names no expected_picture program');
  }
  const output = execFileSync(expectedPicture,
    ['--compare', String(shownWidth), String(shownHeight), String(width), String(height), ...operations],
    { input: actual, maxBuffer: 1 << 20 });
  const difference = output.subarray(output.indexOf(0x0a) + 1).toString();
  return difference === '' ? null : difference;
}

// The pixels of a PNG image (8 bits per channel, RGB or RGBA, not
// interlaced, as browsers' screenshots are): { width, height, rgba }.
export function decodePng(png) {
  let offset = 8;  // after the signature
  let header = null;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[header.colour];
  if (header.depth !== 8 || !channels || header.interlace !== 0) {
    throw new Error(`a PNG image this decoder does not read: ${JSON.stringify(header)}`);
  }
  const { width, height } = header;
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let i = 0; i < width * height; ++i) {
    rows.copy(rgba, i * 4, i * channels, i * channels + 3);
  }
  return { width, height, rgba };
}

// The SHA-256 of the canvas's pixels, computed in the page: for pictures too
// large to carry over whole.
export function canvasDigest(page) {
  return page.evaluate(async () => {
    const canvas = document.getElementById('client');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
    return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
  });
}

// ---- A test file's browser and the program in it ----------------------------------

// One site server and one browser for all tests of a file, started before
// the first and stopped after the last; returns their holder.
export function sharedBrowser() {
  const shared = { site: null, browser: null };
  before(async () => {
    shared.site = await serveSite();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.site?.stop();
  });
  return shared;
}

// Waits until predicate(arg) holds in the page (a Page or the Frame the
// program runs in). When the page's notice shows first, the program has
// ended or could not start, and the wait for what can no longer come fails
// at once with what the page says.
// The check is handed over as a function, not as an expression: the browser
// compiles it once, where an expression would be evaluated again at every
// frame, which a page whose Content-Security-Policy forbids eval refuses.
export async function waitForProgram(page, what, predicate, arg = null) {
  const check = new Function(`
    if ((${predicate})(${JSON.stringify(arg)})) return 'shown';
    const notice = document.getElementById('notice');
    if (!notice || notice.hidden) return false;
    const text = document.getElementById('notice-text') ?? notice;
    return text.textContent.trim().replace(/\\s+/g, ' ');`);
  const outcome = await page.waitForFunction(check);
  const said = await outcome.jsonValue();
  if (said !== 'shown') {
    throw new Error(`waiting for ${what}, the page said instead: ${said} (title "${await page.title()}")`);
  }
}

// Waits for the program's first paint, which sets the title.
export function waitForFirstTitle(page) {
  return waitForProgram(page, 'the first title', () => document.title.endsWith('%'));
}

// Opens the program in a new watched page and waits for its first paint.
export async function openProgram(shared, contextOptions = { viewport: { width: 240, height: 200 } }) {
  const watched = await watchedPage(shared.browser, contextOptions);
  await watched.page.goto(shared.site.url);
  await waitForFirstTitle(watched.page);
  return watched;
}

// Runs body(page) in a new watched page (browser, [contextOptions,] body),
// then closes the page, also when body fails, and fails on any error the
// page reported; returns what body returns.
export async function inWatchedPage(browser, ...optionsThenBody) {
  const body = optionsThenBody.pop();
  return runWatched(await watchedPage(browser, ...optionsThenBody), body);
}

// The same with the program opened and painted first (shared, [contextOptions,] body).
export async function withProgram(shared, ...optionsThenBody) {
  const body = optionsThenBody.pop();
  return runWatched(await openProgram(shared, ...optionsThenBody), body);
}

async function runWatched(watched, body) {
  let result;
  try {
    result = await body(watched.page);
  } finally {
    await watched.close();
  }
  watched.check();
  return result;
}

// Waits until the canvas (in a Page or the Frame the program runs in) has
// this size in device pixels.
export function waitForCanvasSize(page, width, height) {
  return waitForProgram(page, `a ${width} x ${height} canvas`, ([w, h]) => {
    const canvas = document.getElementById('client');
    return canvas.width === w && canvas.height === h;
  }, [width, height]);
}

// How far from the exact centre of its work area, in device pixels, the
// browser's layout may put the canvas so that it lies on whole device pixels.
const kNearCentre = 10;

// Waits until the canvas lies centred in its work area. A new page size that
// leaves the canvas's size as it was moves it without resizing it, so
// waitForCanvasSize alone does not wait for that.
export function waitForCentred(page) {
  return waitForProgram(page, 'the canvas centred in its work area', (near) => {
    const canvas = document.getElementById('client');
    const box = canvas.getBoundingClientRect();
    const work = canvas.parentElement.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    const left = (box.left - work.left) * ratio;
    const top = (box.top - work.top) * ratio;
    const centre = [Math.floor((Math.round(work.width * ratio) - canvas.width) / 2),
      Math.floor((Math.round(work.height * ratio) - canvas.height) / 2)];
    return Math.abs(left - centre[0]) <= near && Math.abs(top - centre[1]) <= near;
  }, kNearCentre);
}

// The window a program asked for at [width, height] device pixels, in a
// work area of [width, height]: as much of it as the area holds.
export function fitted(asked, work) {
  return [Math.min(asked[0], work[0]), Math.min(asked[1], work[1])];
}

// Where the canvas lies in the work area, in device pixels: [left, top,
// work width, work height].
export function placeOf(state) {
  const [left, top] = state.box;
  const [workLeft, workTop, workWidth, workHeight] = state.work;
  return [(left - workLeft) * state.ratio, (top - workTop) * state.ratio,
    Math.round(workWidth * state.ratio), Math.round(workHeight * state.ratio)];
}

// The title and every pixel against the engine after the operations, for
// the canvas's present size in device pixels (page: a Page or a Frame). The
// canvas must have one pixel per device pixel and lie in the work area,
// centred at whole device pixels (as near the centre as the browser's
// layout lets a place lie exactly on a device pixel).
export async function expectShows(page, operations, label) {
  const state = await canvasState(page);
  const { width, height } = state;
  const [, , boxWidth, boxHeight] = state.box;
  assert.ok(Math.abs(boxWidth * state.ratio - width) < 1 && Math.abs(boxHeight * state.ratio - height) < 1,
    `${label}: a ${width} x ${height} canvas laid out at ${boxWidth} x ${boxHeight} at ratio ${state.ratio}`);
  const [left, top, workWidth, workHeight] = placeOf(state);
  const centred = [Math.floor((workWidth - width) / 2), Math.floor((workHeight - height) / 2)];
  assert.ok(width <= workWidth && height <= workHeight,
    `${label}: a ${width} x ${height} canvas in a ${workWidth} x ${workHeight} work area`);
  const whole = (value) => Math.abs(value - Math.round(value)) < 0.02;
  assert.ok(whole(left) && whole(top) && Math.abs(left - centred[0]) <= kNearCentre &&
    Math.abs(top - centred[1]) <= kNearCentre,
    `${label}: the canvas at ${left}, ${top} instead of ${centred} (device pixels)`);
  assert.equal(state.hidden, false, `${label}: canvas hidden`);
  const want = expected(width, height, operations);
  assert.equal(await page.title(), want.title, `${label}: title`);
  assert.equal(pictureDifference(state.pixels, width, height, operations), null, `${label}: picture`);
}
