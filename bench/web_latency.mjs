// The browser's figures for scripts/bench, in headless Chromium with a
// 1000 x 1000 page:
// - the latency driver built for the web (bench/latency.cpp over the web
//   display): the trace alone, the paint from BeginPaint to EndPaint (which
//   puts the picture on the canvas) and a WM_KEYDOWN until the title is set,
//   built as the SIMD module where the browser has SIMD (as the page chooses)
//   and as the plain module;
// - the program itself from a browser key event to the title, which adds the
//   way through the page's event queue and the program's waking up, at
//   device pixel ratios 1 and 2 (a 1000 x 1000 or 2000 x 2000 client), and
//   with the CPU slowed down 4 times (Chrome DevTools Protocol), as on a
//   mid-range phone, on that page and on a 390 x 844 phone page at ratio 3;
// - from navigation to the first title, with the moments its files arrive
//   and the module is instantiated, the floor below which no first paint
//   can come;
// - the load's work on the page's main thread, at 1x and 4x CPU, from a
//   trace of fresh pages: the longest task from navigation until a second
//   after the first title, and the blocking time (each task's time beyond
//   50 ms, summed, as Total Blocking Time counts it); then the first and
//   the tenth key's keydown to the next paint (Event Timing, in steps of
//   8 ms; "<16" where the browser reports none, below its 16 ms floor);
// - the gzip size of every file a visitor downloads.
// Medians in milliseconds; performance.now() counts in steps of 0.1 ms here.
//   node web_latency.mjs   (the site from WYRENO_WEB_DIR)
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, serveSite, siteDir, testPagesDir, watchedPage } from '../tests/web/harness.mjs';

const kSide = 1000;
const kRepaints = 31;
const kWarmUps = 3;
const kStarts = 11;

// Key presses that take the initial settings (11, 7, 50) to (50, 49, 100).
const kToHeavy = [
  ...Array(39).fill(['ArrowRight', 'ArrowRight']),
  ...Array(40).fill(['ArrowUp', 'ArrowUp']),
  ...Array(5).fill(['Home', 'Home']),
];

// The page's test for WebAssembly SIMD: the tiny module it validates before
// choosing its program file, read from the site's page script itself.
function simdProbe() {
  const page = readFileSync(path.join(siteDir, 'page.js'), 'utf8');
  const probe = /kSimdProbe = new Uint8Array\(\[([^\]]*)\]\)/.exec(page);
  if (!probe) {
    throw new Error('the site\'s page script has no SIMD probe');
  }
  return probe[1].split(',').map(Number);
}

// The latency drivers to run: the SIMD build's first where the browser
// validates the page's probe, as the page would choose it, and the plain
// build's beside it.
async function driverPrograms(browser) {
  const watched = await watchedPage(browser, { viewport: { width: kSide, height: kSide } });
  const simd = await watched.page.evaluate((bytes) => WebAssembly.validate(new Uint8Array(bytes)), simdProbe());
  await watched.close();
  watched.check();
  return simd ? [['latency_simd', 'the SIMD module'], ['latency', 'the plain module']]
              : [['latency', 'the plain module (the browser has no SIMD)']];
}

async function driverFigures(browser, program) {
  const watched = await watchedPage(browser, { viewport: { width: kSide, height: kSide } });
  const { page } = watched;
  const pages = await serveSite(testPagesDir);
  let run;
  try {
    await page.goto(`${pages.url}run.html?program=${program}`);
    await page.waitForFunction(() => window.programOutput.exitCode !== null, null, { timeout: 120_000 });
    run = await page.evaluate(() => window.programOutput);
  } finally {
    await pages.stop();
  }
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

// The phone of the throttled rows: its page in CSS pixels, its device pixel ratio.
const kPhone = { width: 390, height: 844, ratio: 3 };
const kThrottling = 4;

async function programFigures(browser, site, deviceScaleFactor, viewport = { width: kSide, height: kSide }, throttling = 1) {
  const watched = await watchedPage(browser, { viewport, deviceScaleFactor });
  const { page } = watched;
  await page.goto(site.url);
  await page.waitForFunction(() => document.title.endsWith('%'));
  if (throttling !== 1) {
    const session = await page.context().newCDPSession(page);
    await session.send('Emulation.setCPUThrottlingRate', { rate: throttling });
  }
  const light = await keyToTitle(page, []);
  const heavy = await keyToTitle(page, kToHeavy);
  const title = (await page.title()).replace(/\u00a0/g, ' ');
  await watched.close();
  watched.check();
  return { light, heavy, title };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// From navigation to the first title in fresh pages, and when on the way the
// files arrived and the module was instantiated; also the files downloaded.
async function startFigures(browser, site) {
  const runs = [];
  const files = new Set();
  for (let i = 0; i < kStarts; ++i) {
    const watched = await watchedPage(browser, { viewport: { width: kSide, height: kSide } });
    const { page } = watched;
    page.on('response', (response) => files.add(new URL(response.url()).pathname.slice(1) || 'index.html'));
    await page.addInitScript(() => {
      const moments = { instantiated: 0, title: 0 };
      window.startMoments = moments;
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = function (...args) {
        return instantiate.apply(this, args).then((result) => {
          moments.instantiated = performance.now();
          return result;
        });
      };
      const title = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
      Object.defineProperty(document, 'title', {
        configurable: true,
        get() { return title.get.call(this); },
        set(value) {
          if (!moments.title && value.endsWith('%')) moments.title = performance.now();
          title.set.call(this, value);
        },
      });
    });
    await page.goto(site.url);
    await page.waitForFunction(() => window.startMoments.title > 0);
    runs.push(await page.evaluate(() => {
      // The page asks for its files with its build's name as the query.
      // The program file is wyreno.wasm or, where the browser has SIMD,
      // wyreno-simd.wasm: whichever of them came.
      const arrived = (pattern) => performance.getEntriesByType('resource')
        .find((entry) => pattern.test(new URL(entry.name).pathname)).responseEnd;
      return {
        page: performance.getEntriesByType('navigation')[0].responseEnd,
        js: arrived(/\/wyreno\.js$/),
        wasm: arrived(/\/wyreno(-simd)?\.wasm$/),
        ...window.startMoments,
      };
    }));
    await watched.close();
    watched.check();
  }
  const figures = {};
  for (const key of Object.keys(runs[0])) {
    figures[key] = median(runs.map((run) => run[key]));
  }
  return { figures, files: [...files].sort() };
}

const kLoads = 5;
const kLongTask = 50;  // ms: a longer task blocks input (Total Blocking Time)
const kKeys = 10;

// The page's main thread in a trace: the renderer thread that ran page.js.
function mainThreadTasks(events) {
  const script = events.find((event) => event.name === 'EvaluateScript' &&
    /\/page\.js/.test(event.args?.data?.url ?? ''));
  if (!script) {
    throw new Error('the trace shows no page.js');
  }
  return events.filter((event) => event.pid === script.pid && event.tid === script.tid &&
    event.name === 'RunTask' && event.ph === 'X').map((event) => event.dur / 1000);
}

async function loadFigures(browser, site, throttling) {
  const watched = await watchedPage(browser, { viewport: { width: kSide, height: kSide } });
  const { page } = watched;
  const session = await page.context().newCDPSession(page);
  await session.send('Emulation.setCPUThrottlingRate', { rate: throttling });
  await page.addInitScript(() => {
    window.keyDurations = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name === 'keydown') window.keyDurations.push([entry.startTime, entry.duration]);
      }
    }).observe({ type: 'event', durationThreshold: 16, buffered: true });
  });
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  await page.goto(site.url);
  // A tiny script waits for the title: Playwright's own (its injected
  // script, compiled on first use) would be a long task of the page's.
  await session.send('Runtime.evaluate', {
    expression: `new Promise((resolve) => {
      const check = () => (document.title.endsWith('%') ? resolve() : setTimeout(check, 20));
      check();
    })`,
    awaitPromise: true,
  });
  await new Promise((resolve) => { setTimeout(resolve, 1000); });
  const tasks = mainThreadTasks(JSON.parse((await browser.stopTracing()).toString()).traceEvents);
  // Each key once the frame after the one before has been painted.
  const pressed = [];
  for (let i = 0; i < kKeys; ++i) {
    pressed.push(await page.evaluate(() => performance.now()));
    await page.keyboard.press(i % 2 === 0 ? 'Digit2' : 'Digit3');
    await page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => setTimeout(resolve));
    }));
  }
  await page.waitForTimeout(200);
  const durations = await page.evaluate(() => window.keyDurations);
  const keyDuration = (index) => {
    const next = pressed[index + 1] ?? Infinity;
    const entry = durations.find(([start]) => start >= pressed[index] && start < next);
    return entry ? entry[1] : 0;
  };
  await watched.close();
  watched.check();
  return {
    longest: Math.max(...tasks),
    blocking: tasks.reduce((sum, task) => sum + Math.max(0, task - kLongTask), 0),
    firstKey: keyDuration(0),
    tenthKey: keyDuration(kKeys - 1),
  };
}

function gzipSize(file) {
  return gzipSync(readFileSync(path.join(siteDir, file)), { level: 9 }).length;
}

const site = await serveSite();
const browser = await launchBrowser();
try {
  for (const [program, module] of await driverPrograms(browser)) {
    console.log(`latency driver, ${module}`);
    for (const line of await driverFigures(browser, program)) {
      console.log(line);
    }
  }
  console.log();
  console.log(`browser key event to title, the program itself, medians of ${kRepaints}, ms`);
  for (const ratio of [1, 2]) {
    const program = await programFigures(browser, site, ratio);
    const client = `${kSide * ratio} x ${kSide * ratio}`;
    console.log(`${`light (11, 7, 50), ${client}`.padEnd(34)} ${program.light.toFixed(2).padStart(8)}`);
    console.log(`${`heavy (50, 49, 100), ${client}`.padEnd(34)} ${program.heavy.toFixed(2).padStart(8)}   (${program.title})`);
  }
  console.log(`the same with the CPU ${kThrottling} times slower`);
  const pages = [
    [{ width: kSide, height: kSide }, 1],
    [{ width: kPhone.width, height: kPhone.height }, kPhone.ratio],
  ];
  for (const [viewport, ratio] of pages) {
    const program = await programFigures(browser, site, ratio, viewport, kThrottling);
    const client = `${viewport.width * ratio} x ${viewport.height * ratio}`;
    console.log(`${`light (11, 7, 50), ${client}`.padEnd(34)} ${program.light.toFixed(2).padStart(8)}`);
    console.log(`${`heavy (50, 49, 100), ${client}`.padEnd(34)} ${program.heavy.toFixed(2).padStart(8)}   (${program.title})`);
  }

  const start = await startFigures(browser, site);
  console.log();
  console.log(`from navigation, ${kSide} x ${kSide} page, medians of ${kStarts} fresh pages, ms`);
  const labels = {
    page: 'page arrived', js: 'wyreno.js arrived', wasm: 'program file arrived',
    instantiated: 'module instantiated', title: 'first title',
  };
  for (const [key, label] of Object.entries(labels)) {
    console.log(`${label.padEnd(22)} ${start.figures[key].toFixed(1).padStart(8)}`);
  }

  console.log();
  console.log(`the load's main thread and keys, medians of ${kLoads} fresh pages, ms`);
  const shownKey = (value) => (value === 0 ? '<16' : value.toFixed(0)).padStart(8);
  console.log(`${'CPU'.padEnd(6)} ${'longest task'.padStart(12)} ${'blocking'.padStart(8)} ${'1st key'.padStart(8)} ${'10th key'.padStart(8)}`);
  for (const throttling of [1, kThrottling]) {
    const loads = [];
    for (let i = 0; i < kLoads; ++i) loads.push(await loadFigures(browser, site, throttling));
    const of = (key) => median(loads.map((load) => load[key]));
    console.log(`${`${throttling}x`.padEnd(6)} ${of('longest').toFixed(1).padStart(12)} ${of('blocking').toFixed(1).padStart(8)}` +
      ` ${shownKey(of('firstKey'))} ${shownKey(of('tenthKey'))}`);
  }

  console.log();
  let total = 0;
  const sizes = start.files.map((file) => {
    const size = gzipSize(file);
    total += size;
    return `${file} ${readFileSync(path.join(siteDir, file)).length} (${size})`;
  });
  console.log(`downloaded, bytes (gzip -9): ${sizes.join(', ')}; total gzip -9 ${total}`);
} finally {
  await browser.close();
  await site.stop();
}
