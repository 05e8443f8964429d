// The page as keyboard and screen-reader users, visitors zoomed to 400 %
// and site owners with strict security headers meet it, in Chromium and in
// Firefox: in every state only the controls on view take the focus, and
// what the page says can be scrolled into view at 320 x 200 CSS pixels;
// the settings are told in words; Escape closes the keys guide where it
// covers the figure; the page runs under a strict Content-Security-Policy;
// forced colours keep the colour swatches.
import { cpSync, mkdtempSync, rmSync, truncateSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  browserName, decodePng, expected, expectShows, serveSite, sharedBrowser, siteDir, waitForFirstTitle,
  waitForProgram, watchedPage, withProgram,
} from './harness.mjs';

const shared = sharedBrowser();

const desktop = { viewport: { width: 500, height: 600 } };
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

// Shows the touch controls where a touch screen has not yet shown them.
async function touchControls(page) {
  await page.touchscreen.tap(5, 5);
  await page.waitForFunction(() => document.getElementById('controls').getBoundingClientRect().height > 0);
}

function waitForNotice(page) {
  return page.waitForFunction(() => !document.getElementById('notice').hidden);
}

// A site whose program file is damaged: the page can only say so.
let damagedSite = null;
const damagedFolder = mkdtempSync(path.join(tmpdir(), 'wyreno-site-'));
before(async () => {
  cpSync(siteDir, damagedFolder, { recursive: true });
  for (const name of ['wyreno.wasm', 'wyreno-simd.wasm']) truncateSync(path.join(damagedFolder, name), 20_000);
  damagedSite = await serveSite(damagedFolder);
});
after(async () => {
  await damagedSite?.stop();
  rmSync(damagedFolder, { recursive: true, force: true });
});

// Every element that takes the focus when asked (as Tab would reach it),
// by its name, and whether it is on view where it stands: inside the page
// once scrolled into view, and the topmost element at its centre.
function focusable(page) {
  return page.evaluate(() => {
    const found = [];
    for (const element of document.body.querySelectorAll('*')) {
      element.focus?.({ preventScroll: true });
      if (document.activeElement !== element) continue;
      element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const box = element.getBoundingClientRect();
      const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
      const inside = box.width > 0 && box.height > 0 && x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
      const top = inside ? document.elementFromPoint(x, y) : null;
      found.push({
        name: element.getAttribute('aria-label') ?? (element.textContent.trim() || element.id || element.tagName),
        onView: Boolean(top && (top === element || element.contains(top))),
      });
      element.blur();
    }
    return found;
  });
}

// Scrolls each element (by selector) into view and tells those that are
// then not wholly on view, topmost at their centre, or that only a script
// could scroll there: through a box whose overflow is hidden, which a
// visitor cannot scroll.
function outOfView(page, selector) {
  return page.evaluate((query) => [...document.querySelectorAll(query)].flatMap((element) => {
    element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const box = element.getBoundingClientRect();
    const whole = box.left >= -0.5 && box.top >= -0.5 && box.right <= innerWidth + 0.5 && box.bottom <= innerHeight + 0.5;
    const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    let hiddenScroll = false;
    for (let scroller = element.parentElement; scroller; scroller = scroller.parentElement) {
      const style = getComputedStyle(scroller);
      const userScrolls = (overflow) => overflow === 'auto' || overflow === 'scroll';
      if ((scroller.scrollTop !== 0 && !userScrolls(style.overflowY)) ||
          (scroller.scrollLeft !== 0 && !userScrolls(style.overflowX))) {
        hiddenScroll = true;
      }
    }
    const reached = whole && top && (top === element || element.contains(top)) && !hiddenScroll;
    return reached ? [] : [element.textContent.trim()];
  }), selector);
}

const kControls = [
  'Ring − (smaller)', 'Ring + (larger)', 'Wheel − (smaller)', 'Wheel + (larger)', 'Pen −10 %', 'Pen +10 %',
  'Pen −1 %', 'Pen +1 %', 'Colour 0 (grey)', 'Colour 1 (blue)', 'Colour 2 (green)', 'Colour 3 (cyan)',
  'Colour 4 (red)', 'Colour 5 (magenta)', 'Colour 6 (yellow)', 'Colour 7 (light grey)', 'Colour 8 (violet)',
  'Colour 9 (pink)', 'Quit',
];

describe('every state on a desktop and a phone', () => {
  // [state, how the page gets there, what may take the focus on a desktop
  // and on a phone (null: a state the device does not have), what must
  // scroll into view at 320 x 200 CSS pixels]
  const states = [
    ['running', async () => {}, ['Keys'], kControls, null],
    ['keys guide open', async (page) => {
      await page.evaluate(() => document.getElementById('keys-button').click());
    }, ['Keys'], null, '#keys tr'],
    ['ended', async (page) => {
      await page.keyboard.press('Escape');
      await waitForNotice(page);
    }, ['Start again'], ['Start again'], '#notice-text, #start-again'],
    ['stopped by a fault', async (page) => {
      await page.evaluate(() => {
        CanvasRenderingContext2D.prototype.putImageData = () => {
          throw new WebAssembly.RuntimeError('unreachable');
        };
      });
      await page.keyboard.press('ArrowRight');
      await waitForNotice(page);
    }, ['Start again'], ['Start again'], '#notice-text, #start-again'],
    ['a damaged program file', null, [], [], '#notice-text'],
  ];

  for (const [device, options] of [['desktop', desktop], ['phone', phone]]) {
    test(`${device}: only the controls on view take the focus, and all can be scrolled into view at 320 x 200`, async () => {
      for (const [state, reach, onDesktop, onPhone, shown] of states) {
        const want = device === 'desktop' ? onDesktop : onPhone;
        if (!want) continue;
        const watched = await watchedPage(shared.browser, options);
        const { page } = watched;
        try {
          if (reach) {
            await page.goto(shared.site.url);
            await waitForFirstTitle(page);
            if (device === 'phone') await touchControls(page);
            await reach(page);
          } else {
            await page.goto(damagedSite.url);
            await waitForNotice(page);
            if (device === 'phone') await touchControls(page);
          }
          const label = `${device}, ${state}`;
          const found = await focusable(page);
          assert.deepEqual(found.map(({ name }) => name).sort(), [...want].sort(), `${label}: what takes the focus`);
          assert.deepEqual(found.filter(({ onView }) => !onView), [], `${label}: focusable but covered or away`);
          if (shown) {
            await page.setViewportSize({ width: 320, height: 200 });
            await page.waitForFunction(() => innerWidth === 320 && innerHeight === 200);
            assert.deepEqual(await outOfView(page, shown), [], `${label}: out of reach at 320 x 200`);
          }
        } finally {
          await watched.close();
        }
      }
    });
  }

  test('a failure sentence keeps a readable measure on a wide page', async () => {
    const watched = await watchedPage(shared.browser, { viewport: { width: 1280, height: 800 } });
    try {
      await watched.page.goto(damagedSite.url);
      await waitForNotice(watched.page);
      const lines = await watched.page.evaluate(() => {
        const text = document.getElementById('notice-text');
        const range = document.createRange();
        range.selectNodeContents(text);
        const tops = new Set([...range.getClientRects()].map((box) => Math.round(box.top)));
        return { characters: text.textContent.length, lines: tops.size };
      });
      const perLine = lines.characters / lines.lines;
      assert.ok(perLine >= 35 && perLine <= 65, `${lines.characters} characters in ${lines.lines} lines`);
    } finally {
      await watched.close();
    }
  });
});

describe('the settings in words', () => {
  // Whether an element is in the page's rendering, where a screen reader
  // finds it: no display: none, visibility or aria-hidden on it or above it.
  const rendered = (page, id) => page.evaluate((which) => {
    const element = document.getElementById(which);
    if (element.getClientRects().length === 0 || getComputedStyle(element).visibility !== 'visible') return false;
    return !element.closest('[aria-hidden="true"], [inert]');
  }, id);
  const said = (page) => page.evaluate(() => document.getElementById('said').textContent);

  test('each key puts the new settings in words in a polite live region, on a desktop page', async () => {
    await withProgram(shared, { viewport: { width: 1366, height: 657 } }, async (page) => {
      const landmarks = await page.evaluate(() => ({
        live: document.getElementById('said').getAttribute('aria-live'),
        windowInMain: Boolean(document.querySelector('main #client')),
        heading: document.querySelector('main h1')?.textContent,
      }));
      assert.deepEqual(landmarks, { live: 'polite', windowInMain: true, heading: 'Wyřeno' });
      assert.equal(await rendered(page, 'said'), true);
      assert.equal(await said(page), 'Ring 11, wheel 7, pen 50 %, colour rose');
      for (const [key, words] of [
        ['ArrowRight', 'Ring 12, wheel 7, pen 50 %, colour rose'],
        ['Digit4', 'Ring 12, wheel 7, pen 50 %, colour red'],
        ['Home', 'Ring 12, wheel 7, pen 60 %, colour red'],
        ['ArrowDown', 'Ring 12, wheel 5, pen 60 %, colour red'],
        ['Digit8', 'Ring 12, wheel 5, pen 60 %, colour violet'],
      ]) {
        await page.keyboard.press(key);
        await waitForProgram(page, `"${words}"`, (want) => document.getElementById('said').textContent === want, words);
      }
    });
  });

  test('the touch panel\'s line says the same to a screen reader as it shows the title', async () => {
    await withProgram(shared, phone, async (page) => {
      await touchControls(page);
      await page.keyboard.press('PageUp');
      await waitForProgram(page, 'pen 51 %', () => document.getElementById('said').textContent.includes('pen 51 %'));
      const line = await page.evaluate(() => ({
        shown: document.getElementById('status').textContent,
        words: document.getElementById('status-words').textContent,
      }));
      assert.equal(line.shown, await page.title());
      assert.equal(line.words, await said(page));
      assert.equal(await rendered(page, 'status'), false, 'the title line is hidden from screen readers');
      assert.equal(await rendered(page, 'status-words'), true);
      assert.equal(await rendered(page, 'said'), true);
    });
  });
});

describe('Escape and the keys guide', () => {
  const guideOpen = (page) => page.evaluate(() => !document.getElementById('keys').hidden);

  test('over the figure Escape closes the guide first, the next ends the program', async () => {
    await withProgram(shared, desktop, async (page) => {
      await page.evaluate(() => document.getElementById('keys-button').click());
      assert.equal(await guideOpen(page), true);
      await page.keyboard.press('Escape');
      assert.equal(await guideOpen(page), false);
      assert.equal(await page.evaluate(() => document.getElementById('keys-button').getAttribute('aria-expanded')), 'false');
      await page.keyboard.press('ArrowRight');
      await expectShows(page, ['ring+'], 'running after Escape closed the guide');
      await page.keyboard.press('Escape');
      await waitForNotice(page);
    });
  });

  test('in the corner the figure leaves free, Escape ends the program', async () => {
    await withProgram(shared, { viewport: { width: 1366, height: 657 } }, async (page) => {
      assert.equal(await guideOpen(page), true);
      await page.keyboard.press('Escape');
      await waitForNotice(page);
    });
  });

  test('on a touch screen an arrow key on a focused control reaches the program and scrolls nothing', async () => {
    await withProgram(shared, { ...phone, viewport: { width: 480, height: 260 } }, async (page) => {
      await touchControls(page);
      // Quit, the last control, focused, with the panel scrolled to its end
      // where it scrolls at all (a browser may lay it out without scrolling).
      const panel = await page.evaluate(() => {
        const controls = document.getElementById('controls');
        controls.querySelector('.quit').focus();
        controls.scrollTop = controls.scrollHeight;
        return { scrolls: controls.scrollHeight > controls.clientHeight, top: controls.scrollTop };
      });
      assert.ok(!panel.scrolls || panel.top > 0, 'the panel scrolled to its end');
      const scrolled = () => page.evaluate(() => [document.getElementById('controls').scrollTop,
        document.scrollingElement.scrollTop]);
      const before = await scrolled();
      await page.keyboard.press('ArrowUp');
      await expectShows(page, ['wheel+'], 'ArrowUp on Quit');
      assert.deepEqual(await scrolled(), before);
    });
  });
});

describe('a strict Content-Security-Policy', () => {
  const kPolicy = "Content-Security-Policy: default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

  test('the page runs under it, with nothing blocked', async () => {
    const site = await serveSite(siteDir, { headers: [kPolicy] });
    const watched = await watchedPage(shared.browser, { viewport: { width: 320, height: 240 } });
    try {
      const { page } = watched;
      await page.addInitScript(() => {
        document.addEventListener('securitypolicyviolation', (event) => {
          console.error(`blocked by the policy: ${event.violatedDirective} ${event.blockedURI}`);
        });
      });
      await page.goto(site.url);
      await waitForFirstTitle(page);
      // The tests' own waits go on in the page under the policy, which
      // forbids evaluating strings: here one that does not hold at once.
      const now = await page.evaluate(() => performance.now());
      await waitForProgram(page, 'a later frame', (since) => performance.now() > since + 200, now);
      await page.keyboard.press('Digit3');
      await expectShows(page, ['colour:3'], 'under the policy');
      const styled = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
      assert.equal(styled, 'none', 'the style sheet applies');
    } finally {
      await watched.close();
      await site.stop();
    }
    watched.check();
  });
});

describe('forced colours', { skip: browserName !== 'chromium' && 'needs Chromium\'s forced-colours emulation' }, () => {
  test('each colour swatch shows its engine colour', async () => {
    await withProgram(shared, { ...phone, deviceScaleFactor: 1 }, async (page) => {
      await touchControls(page);
      await page.emulateMedia({ forcedColors: 'active' });
      const swatches = await page.evaluate(() => ({
        forced: matchMedia('(forced-colors: active)').matches,
        centres: [...document.querySelectorAll('.swatch')].map((swatch) => {
          const box = swatch.getBoundingClientRect();
          return [Math.floor(box.left + box.width / 2), Math.floor(box.top + box.height / 2)];
        }),
      }));
      assert.equal(swatches.forced, true);
      assert.equal(swatches.centres.length, 10);
      const shot = decodePng(await page.screenshot());
      swatches.centres.forEach(([x, y], digit) => {
        const pixels = expected(24, 24, [`colour:${digit}`]).pixels;
        let drawn = null;
        for (let i = 0; i < pixels.length && !drawn; i += 4) {
          if (pixels[i] || pixels[i + 1] || pixels[i + 2]) drawn = [...pixels.subarray(i, i + 3)];
        }
        const at = (y * shot.width + x) * 4;
        assert.deepEqual([...shot.rgba.subarray(at, at + 3)], drawn, `colour ${digit}`);
      });
    });
  });
});
