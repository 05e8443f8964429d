// The browser's figures for scripts/bench, in headless Chromium with a
// 1000 x 1000 page:
// - the latency driver built for the web (bench/latency.cpp over the web
//   display): the trace alone, the paint from BeginPaint to EndPaint (which
//   puts the picture on the canvas) and a WM_KEYDOWN until the title is set;
// - the program itself from a browser key event to the title, which adds the
//   way through the page's event queue and the program's waking up;
// - the gzip size of the program's .wasm and .js.
// Medians in milliseconds; performance.now() counts in steps of 0.1 ms here.
//   node web_latency.mjs   (the site from WYRENO_WEB_DIR)
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, serveSite, siteDir, watchedPage } from '../tests/web/harness.mjs';

const kSide = 1000;
const kRepaints = 31;
const kWarmUps = 3;

// Key presses that take the initial settings (11, 7, 50) to (50, 49, 100).
const kToHeavy = [
  ...Array(39).fill(['ArrowRight', 'ArrowRight']),
  ...Array(40).fill(['ArrowUp', 'ArrowUp']),
  ...Array(5).fill(['Home', 'Home']),
];

async function driverFigures(browser, site) {
  const watched = await watchedPage(browser, { viewport: { width: kSide, height: kSide } });
  const { page } = watched;
  await page.goto(`${site.url}test/run.html?program=latency`);
  await page.waitForFunction(() => window.programOutput.exitCode !== null, null, { timeout: 120_000 });
  const run = await page.evaluate(() => window.programOutput);
  await watched.close();
  watched.check();
  if (run.exitCode !== 0) {
    throw new Error(`the latency driver ended with ${run.exitCode}: ${run.errors.join(' ')}`);
  }
  return run.lines;
}

// From keydown to the title, median over repaints that alternate two colour
// digits; the page's title setter is wrapped to note when the title is set.
async function keyToTitle(page, keys) {
  return page.evaluate(([setUp, repaints, warmUps]) => {
    const dispatch = (key, code) => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key, code }));
      window.dispatchEvent(new KeyboardEvent('keyup', { key, code }));
    };
    for (const [key, code] of setUp) {
      dispatch(key, code);
    }
    const title = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
    let titleSet = 0;
    Object.defineProperty(document, 'title', {
      configurable: true,
      get() { return title.get.call(this); },
      set(value) { titleSet = performance.now(); title.set.call(this, value); },
    });
    const times = [];
    for (let i = 0; i < warmUps + repaints; ++i) {
      const digit = String(1 + (i % 2));
      const pressed = performance.now();
      window.dispatchEvent(new KeyboardEvent('keydown', { key: digit, code: `Digit${digit}` }));
      if (i >= warmUps) {
        times.push(titleSet - pressed);
      }
      window.dispatchEvent(new KeyboardEvent('keyup', { key: digit, code: `Digit${digit}` }));
    }
    delete document.title;
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)];
  }, [keys, kRepaints, kWarmUps]);
}

async function programFigures(browser, site) {
  const watched = await watchedPage(browser, { viewport: { width: kSide, height: kSide } });
  const { page } = watched;
  await page.goto(site.url);
  await page.waitForFunction(() => document.title.endsWith('%'));
  const light = await keyToTitle(page, []);
  const heavy = await keyToTitle(page, kToHeavy);
  const title = (await page.title()).replace(/\u00a0/g, ' ');
  await watched.close();
  watched.check();
  return { light, heavy, title };
}

function gzipSize(file) {
  return gzipSync(readFileSync(path.join(siteDir, file)), { level: 9 }).length;
}

const site = await serveSite();
const browser = await launchBrowser();
try {
  for (const line of await driverFigures(browser, site)) {
    console.log(line);
  }
  const program = await programFigures(browser, site);
  console.log();
  console.log(`browser key event to title, the program itself, medians of ${kRepaints}, ms`);
  console.log(`${'light (11, 7, 50)'.padEnd(22)} ${program.light.toFixed(2).padStart(8)}`);
  console.log(`${'heavy (50, 49, 100)'.padEnd(22)} ${program.heavy.toFixed(2).padStart(8)}   (${program.title})`);
  console.log();
  const wasm = gzipSize('wyreno.wasm');
  const js = gzipSize('wyreno.js');
  const raw = (file) => readFileSync(path.join(siteDir, file)).length;
  console.log(`size: wyreno.wasm ${raw('wyreno.wasm')} bytes, wyreno.js ${raw('wyreno.js')} bytes; ` +
              `gzip -9: ${wasm} + ${js} = ${wasm + js} bytes`);
} finally {
  await browser.close();
  await site.stop();
}
