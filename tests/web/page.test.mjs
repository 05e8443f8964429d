// The program in the browser as a user meets it, in Chromium and in Firefox:
// the title after every key, every pixel of the canvas compared with the
// curve engine's trace after keys, colour digits and page resizes, one canvas
// pixel per device pixel, the touch controls, the Windows-1250 title, the
// favicon, the end on Escape and starting again, and a browser without
// WebAssembly.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  browserName, canvasDigest, canvasState, expected, expectShows, fitted, placeOf, sharedBrowser,
  sourceDir, waitForCanvasSize, waitForCentred, waitForProgram, withProgram, inWatchedPage,
} from './harness.mjs';

const shared = sharedBrowser();

// The notice that replaces the canvas, and whether it offers to start again.
function notice(page) {
  return page.evaluate(() => ({
    shown: !document.getElementById('notice').hidden,
    text: document.getElementById('notice-text').textContent,
    startAgain: !document.getElementById('start-again').hidden,
  }));
}

function waitForNotice(page) {
  return page.waitForFunction(() => !document.getElementById('notice').hidden);
}

// A key Playwright cannot press by name (its keypad has Num Lock off, its
// layout is the US one): a key and code as another keyboard sends them.
function dispatchKey(page, key, code) {
  return page.evaluate(([eventKey, eventCode]) => {
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, { key: eventKey, code: eventCode, bubbles: true }));
    }
  }, [key, code]);
}

// The centre of the button with this accessible name.
async function buttonCentre(page, name) {
  return page.evaluate((label) => {
    const button = [...document.querySelectorAll('#controls button')]
      .find((element) => (element.getAttribute('aria-label') ?? element.textContent) === label);
    const box = button.getBoundingClientRect();
    return [box.left + box.width / 2, box.top + box.height / 2];
  }, name);
}

describe('start-up', () => {
  test('the first paint shows the window the program asks for, centred, and sets the title', async () => {
    await withProgram(shared, { viewport: { width: 641, height: 387 } }, async (page) => {
      await waitForCanvasSize(page, 387, 387);
      await expectShows(page, [], 'start');
      assert.deepEqual(placeOf(await canvasState(page)), [127, 0, 641, 387]);
    });
  });

  test('the title is Windows-1250 text, its spacing kept as no-break spaces', async () => {
    await withProgram(shared, async (page) => {
      const title = await page.title();
      assert.equal(title, 'Wy\u0159eno\u00a0\u00a0-\u00a0\u00a0\u00a011\u00a0/\u00a07\u00a0\u00a0\u00a050%');
      assert.equal(title.replace(/\u00a0/g, ' '), 'Wyřeno  -   11 / 7   50%');
    });
  });

  test('the favicon is the program icon', async () => {
    await withProgram(shared, async (page) => {
      const icon = await page.evaluate(async () => {
        const response = await fetch(document.querySelector('link[rel=icon]').href);
        const bytes = new Uint8Array(await response.arrayBuffer());
        return { status: response.status, bytes: btoa(String.fromCharCode(...bytes)) };
      });
      assert.equal(icon.status, 200);
      assert.deepEqual(Buffer.from(icon.bytes, 'base64'), readFileSync(`${sourceDir}/res/wyreno.ico`));
    });
  });

  test('one canvas pixel per device pixel on a high-density screen', async () => {
    await withProgram(shared, { viewport: { width: 300, height: 200 }, deviceScaleFactor: 2 }, async (page) => {
      await waitForCanvasSize(page, 400, 400);
      await expectShows(page, [], 'device pixel ratio 2');
    });
  });
});

describe('keys', () => {
  // Each step presses one key (by Playwright's name) or dispatches a
  // key/code pair, and names the settings operations the engine applies.
  const steps = [
    { press: 'ArrowRight', ops: ['ring+'] },
    { press: 'KeyS', ops: ['ring+'] },
    { press: 'ArrowLeft', ops: ['ring-'] },
    { press: 'KeyX', ops: ['ring-'] },
    { press: 'ArrowUp', ops: ['wheel+'] },
    { press: 'KeyD', ops: ['wheel+'] },
    { press: 'ArrowDown', ops: ['wheel-'] },
    { press: 'KeyC', ops: ['wheel-'] },
    { press: 'Home', ops: ['pen+10'] },
    { press: 'KeyF', ops: ['pen+10'] },
    { press: 'End', ops: ['pen-10'] },
    { press: 'KeyV', ops: ['pen-10'] },
    { press: 'PageUp', ops: ['pen+1'] },
    { press: 'KeyG', ops: ['pen+1'] },
    { press: 'PageDown', ops: ['pen-1'] },
    { press: 'KeyB', ops: ['pen-1'] },
    // Letters are the same key with Shift; with Control they are the
    // browser's shortcuts.
    { press: 'Shift+KeyS', ops: ['ring+'] },
    { press: 'Control+KeyD', ops: [] },
    // The main row's digits choose colours, also with Shift.
    { press: 'Digit0', ops: ['colour:0'] },
    { press: 'Digit3', ops: ['colour:3'] },
    { press: 'Shift+Digit7', ops: ['colour:7'] },
    { press: 'Digit9', ops: ['colour:9'] },
    // Keypad digits (Num Lock on) have codes of their own and choose nothing.
    { dispatch: ['1', 'Numpad1'], ops: [] },
    { dispatch: ['5', 'Numpad5'], ops: [] },
    // Without Num Lock the keypad is arrows and paging keys.
    { dispatch: ['ArrowRight', 'Numpad6'], ops: ['ring+'] },
    { dispatch: ['ArrowUp', 'Numpad8'], ops: ['wheel+'] },
    { dispatch: ['Home', 'Numpad7'], ops: ['pen+10'] },
    { dispatch: ['End', 'Numpad1'], ops: ['pen-10'] },
    { dispatch: ['PageDown', 'Numpad3'], ops: ['pen-1'] },
    // A layout that puts another letter at a place: the letter counts.
    { dispatch: ['s', 'KeyW'], ops: ['ring+'] },
    // A script without Latin letters: the key's place counts.
    { dispatch: ['\u0432', 'KeyD'], ops: ['wheel+'] },
  ];

  test('each key steps the settings as the engine does; title and picture after every key', async () => {
    await withProgram(shared, { viewport: { width: 320, height: 240 } }, async (page) => {
      const operations = [];
      await expectShows(page, operations, 'start');
      for (const step of steps) {
        if (step.press) {
          await page.keyboard.press(step.press);
        } else {
          await dispatchKey(page, ...step.dispatch);
        }
        operations.push(...step.ops);
        await expectShows(page, operations, step.press ?? step.dispatch.join(' at '));
      }
    });
  });

  test('the bounds of each setting hold, and a key at a bound still repaints', async () => {
    await withProgram(shared, async (page) => {
      const operations = [];
      const pressTimes = async (key, times, op) => {
        for (let i = 0; i < times; ++i) {
          await page.keyboard.press(key);
          operations.push(op);
        }
        await expectShows(page, operations, `${key} x ${times}`);
      };
      await pressTimes('ArrowRight', 45, 'ring+');  // past the largest ring, 50
      await pressTimes('ArrowUp', 60, 'wheel+');
      await pressTimes('Home', 12, 'pen+10');       // past 100 %
      await pressTimes('PageDown', 120, 'pen-1');   // past 1 %
      await pressTimes('ArrowLeft', 60, 'ring-');   // past the smallest ring, 2
    });
  });
});

describe('resizing', () => {
  // The window keeps the size the program asked for (999 x 999 on a
  // 1000 x 999 page) as far as each new page holds it.
  test('every new page size fits the window again: a WM_SIZE and a full repaint, also below 20 pixels', async () => {
    await withProgram(shared, { viewport: { width: 1000, height: 999 } }, async (page) => {
      const operations = ['ring+', 'colour:4'];
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Digit4');
      const sizes = [
        [641, 387], [200, 500], [19, 300], [300, 19], [20, 21], [21, 20], [1, 1], [40, 40],
        [1000, 999], [1200, 1100], [320, 240],
      ];
      for (const [width, height] of sizes) {
        await page.setViewportSize({ width, height });
        await waitForCanvasSize(page, ...fitted([999, 999], [width, height]));
        await waitForCentred(page);
        await expectShows(page, operations, `${width} x ${height}`);
      }
      // Keys at a size too small for the curve still change the title.
      await page.setViewportSize({ width: 15, height: 15 });
      await waitForCanvasSize(page, 15, 15);
      await page.keyboard.press('ArrowUp');
      operations.push('wheel+');
      await expectShows(page, operations, '15 x 15 after Up');
    });
  });
});

describe('touch controls', () => {
  const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

  // Shows the controls: a coarse pointer shows them at once, else the first touch.
  async function touchControls(page) {
    await page.touchscreen.tap(100, 100);
    await page.waitForFunction(() => document.getElementById('controls').getBoundingClientRect().height > 0);
  }

  // Each control by its accessible name, and what it does.
  const controls = [
    ['Ring + (larger)', 'ring+'], ['Ring − (smaller)', 'ring-'], ['Wheel + (larger)', 'wheel+'],
    ['Wheel − (smaller)', 'wheel-'], ['Pen +10 %', 'pen+10'], ['Pen −10 %', 'pen-10'],
    ['Pen +1 %', 'pen+1'], ['Pen −1 %', 'pen-1'],
    ['Colour 0 (grey)', 'colour:0'], ['Colour 1 (blue)', 'colour:1'], ['Colour 2 (green)', 'colour:2'],
    ['Colour 3 (cyan)', 'colour:3'], ['Colour 4 (red)', 'colour:4'], ['Colour 5 (magenta)', 'colour:5'],
    ['Colour 6 (yellow)', 'colour:6'], ['Colour 7 (light grey)', 'colour:7'],
    ['Colour 8 (violet)', 'colour:8'], ['Colour 9 (pink)', 'colour:9'],
  ];

  test('a phone shows the settings and the square figure above the controls, all without scrolling', async () => {
    await withProgram(shared, phone, async (page) => {
      await touchControls(page);
      const layout = await page.evaluate(() => {
        const box = (id) => {
          const { top, bottom, width, height } = document.getElementById(id).getBoundingClientRect();
          return { top, bottom, width, height };
        };
        return {
          canvas: box('client'), controls: box('controls'),
          page: [innerWidth, innerHeight],
          scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
          status: document.getElementById('status').textContent,
          names: [...document.querySelectorAll('#controls button')].map((b) => b.getAttribute('aria-label') ?? b.textContent),
        };
      });
      assert.deepEqual(layout.scroll, layout.page, 'the page does not scroll');
      assert.ok(layout.canvas.height >= layout.canvas.width, 'the whole square figure is on the canvas');
      assert.ok(layout.controls.top >= layout.canvas.bottom && layout.controls.bottom <= layout.page[1],
        'the controls are below the canvas, on the page');
      assert.equal(layout.status, await page.title());
      assert.deepEqual(layout.names.sort(), [...controls.map(([name]) => name), 'Quit'].sort());
      await expectShows(page, [], 'phone');
    });
  });

  test('each control steps the settings as its key does, and Quit ends the program', async () => {
    await withProgram(shared, { ...phone, deviceScaleFactor: 1 }, async (page) => {
      await touchControls(page);
      const operations = [];
      for (const [name, op] of controls) {
        await page.mouse.click(...await buttonCentre(page, name));
        operations.push(op);
        await expectShows(page, operations, name);
        assert.equal(await page.evaluate(() => document.getElementById('status').textContent), await page.title());
      }
      // A keyboard user: Enter or Space on a focused control presses it once.
      await page.evaluate(() => document.querySelector('[aria-label="Ring + (larger)"]').focus());
      await page.keyboard.press('Enter');
      operations.push('ring+');
      await expectShows(page, operations, 'Enter on Ring + (larger)');
      await page.keyboard.press(' ');  // Space
      operations.push('ring+');
      await expectShows(page, operations, 'Space on Ring + (larger)');

      // Held, a control repeats as a held key does, and stops when let go.
      await page.mouse.move(...await buttonCentre(page, 'Pen −1 %'));
      await page.mouse.down();
      await waitForProgram(page, 'a pen of 40 to 47 %',
        () => / 4[0-7]%$/.test(document.title.replace(/\u00a0/g, ' ')));
      await page.mouse.up();
      const pen = Number(/(\d+)%$/.exec(await page.title())[1]);
      await new Promise((resolve) => { setTimeout(resolve, 300); });
      operations.push(...Array(50 - pen).fill('pen-1'));
      await expectShows(page, operations, 'Pen −1 % held');

      await page.mouse.click(...await buttonCentre(page, 'Quit'));
      await waitForNotice(page);
      assert.equal((await notice(page)).text, 'Wyřeno has ended.');
    });
  });
});

describe('a new device pixel ratio', () => {
  // Chromium's emulation changes the ratio without telling the page; the
  // browser tests there zoom instead.
  test('resizes the client area to the new device pixels and repaints it', {
    skip: browserName !== 'firefox' && 'the ratio alone changes only in Firefox\'s emulation',
  }, async () => {
    await withProgram(shared, { viewport: { width: 200, height: 150 } }, async (page) => {
      await page.keyboard.press('Digit6');
      for (const ratio of [2, 1.5, 3, 1]) {
        await page.setDeviceScaleFactor(ratio);
        await waitForCanvasSize(page, 150 * ratio, 150 * ratio);
        await expectShows(page, ['colour:6'], `ratio ${ratio}`);
      }
    });
  });
});

describe('a large page', () => {
  test('grows the program\'s memory for its pixels and still paints every one', async () => {
    // 1700 x 2600 RGBA pixels are more than the 16 MiB the program starts with.
    const [width, height] = [1700, 2600];
    await withProgram(shared, { viewport: { width, height } }, async (page) => {
      await waitForCanvasSize(page, width, height);
      await page.keyboard.press('Digit8');
      const want = expected(width, height, ['colour:8']);
      assert.equal(await page.title(), want.title);
      assert.equal(await canvasDigest(page), createHash('sha256').update(want.pixels).digest('hex'));
      await page.setViewportSize({ width: 300, height: 200 });
      await waitForCanvasSize(page, 300, 200);
      await expectShows(page, ['colour:8'], 'small again');
    });
  });
});

describe('the end', () => {
  test('Escape ends the program in plain words; Start again runs a new instance afresh, without the network', async () => {
    await withProgram(shared, async (page) => {
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Digit4');
      await page.keyboard.press('Home');
      await page.keyboard.press('Escape');
      await waitForNotice(page);
      assert.deepEqual(await notice(page), { shown: true, text: 'Wyřeno has ended.', startAgain: true });
      assert.equal(await page.evaluate(() => document.getElementById('client').hidden), true);
      const button = await page.evaluate(() => {
        const box = document.getElementById('start-again').getBoundingClientRect();
        return [box.width, box.height];
      });
      assert.ok(button[0] >= 44 && button[1] >= 44, `Start again is ${button.join(' x ')} CSS px`);
      // Keys after the end reach nothing and break nothing.
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('Escape');
      assert.equal((await notice(page)).text, 'Wyřeno has ended.');

      // Start again has the focus: Enter presses it. The program starts from
      // the module it has, as a new instance, asking the site for nothing.
      // The page's own requests: the browser fetches the page's icon by
      // itself (initiator "other"), on a busy machine only after this point.
      const requests = () => page.evaluate(() => performance.getEntriesByType('resource')
        .filter((entry) => entry.initiatorType !== 'other')
        .map((entry) => entry.name));
      const before = await requests();
      assert.equal(await page.evaluate(() => document.activeElement.id), 'start-again');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.title.endsWith('%'));
      await expectShows(page, [], 'started again');
      assert.deepEqual(await requests(), before, 'files asked for by starting again');
      // The colour chosen in the last run is no longer marked.
      assert.equal(await page.evaluate(() => document.querySelectorAll('[aria-pressed="true"]').length), 0);

      // Its keys count once: the ended instance no longer listens.
      await page.keyboard.press('ArrowUp');
      await expectShows(page, ['wheel+'], 'a key after starting again');
      await page.keyboard.press('Escape');
      await waitForNotice(page);
      assert.equal((await notice(page)).text, 'Wyřeno has ended.');
    });
  });
});

describe('a browser without WebAssembly', () => {
  test('gets a plain message instead of a blank page', async () => {
    await inWatchedPage(shared.browser, async (page) => {
      await page.addInitScript(() => {
        delete window.WebAssembly;
      });
      await page.goto(shared.site.url);
      await waitForNotice(page);
      const shown = await notice(page);
      assert.match(shown.text, /WebAssembly, which this browser does not support/);
      assert.equal(shown.startAgain, false);
    });
  });
});

describe('the page around the window', () => {
  const touchScreen = (width, height) =>
    ({ viewport: { width, height }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });

  // Every control's box and the page's, with the canvas's, in CSS pixels.
  function controlsLayout(page) {
    return page.evaluate(() => {
      const box = (element) => {
        const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
        return { left, top, right, bottom, width, height };
      };
      const panel = document.getElementById('controls');
      return {
        page: [innerWidth, innerHeight],
        canvas: box(document.getElementById('client')),
        panel: { ...box(panel), scrolls: panel.scrollHeight > panel.clientHeight + 1 },
        buttons: [...panel.querySelectorAll('button')].map((button) => ({ name: button.textContent, ...box(button) })),
      };
    });
  }

  test('phones in both orientations show every control in view, at least 44 CSS pixels', async () => {
    for (const [width, height] of [[568, 320], [320, 568], [740, 304], [844, 340], [390, 844]]) {
      await withProgram(shared, touchScreen(width, height), async (page) => {
        await page.touchscreen.tap(5, 5);
        await page.waitForFunction(() => document.getElementById('controls').getBoundingClientRect().height > 0);
        const layout = await controlsLayout(page);
        const label = `${width} x ${height}`;
        assert.equal(layout.buttons.length, 19, label);
        assert.equal(layout.panel.scrolls, false, `${label}: the controls need no scrolling`);
        for (const button of layout.buttons) {
          assert.ok(button.width >= 44 && button.height >= 44, `${label}: ${button.name} is ${button.width} x ${button.height}`);
          assert.ok(button.left >= 0 && button.top >= 0 && button.right <= width && button.bottom <= height,
            `${label}: ${button.name} out of view at ${button.left}, ${button.top}`);
        }
        const { canvas, panel } = layout;
        assert.ok(canvas.right <= panel.left + 0.01 || canvas.bottom <= panel.top + 0.01,
          `${label}: the window and the controls overlap`);
        await expectShows(page, [], label);
      });
    }
  });

  // The keys guide's rows as the model's key table has them: for each command
  // (in the table's order), the words the guide starts its row with and the
  // keys it names, the colour digits as one range.
  function guideFromModel() {
    const table = JSON.parse(readFileSync(process.env.WYRENO_MODEL_KEYS, 'utf8'));
    const words = {
      RingUp: 'Ring +', RingDown: 'Ring −', WheelUp: 'Wheel +', WheelDown: 'Wheel −',
      PenUpCoarse: 'Pen +10', PenDownCoarse: 'Pen −10', PenUpFine: 'Pen +1', PenDownFine: 'Pen −1',
      Colour: 'Colour', Quit: 'Quit',
    };
    const names = { 0x1B: 'Escape', 0x21: 'Page Up', 0x22: 'Page Down', 0x23: 'End', 0x24: 'Home',
      0x25: 'Left', 0x26: 'Up', 0x27: 'Right', 0x28: 'Down' };
    const rows = new Map();
    for (const { key, command } of table) {
      assert.ok(command in words, `the model binds ${key} to ${command}, which the test does not know`);
      if (!rows.has(command)) rows.set(command, []);
      rows.get(command).push(names[key] ?? String.fromCharCode(key));
    }
    const digits = table.filter(({ command }) => command === 'Colour').map(({ digit }) => digit);
    assert.deepEqual(digits, Array.from({ length: 10 }, (_, digit) => digit), 'the model\'s colour digits');
    rows.set('Colour', ['0 to 9']);
    return [...rows].map(([command, keys]) => ({ words: words[command], keys: keys.sort() }));
  }

  test('a desktop page centres the window and tells beside it every key the program binds', async () => {
    await withProgram(shared, { viewport: { width: 1366, height: 657 } }, async (page) => {
      await waitForCanvasSize(page, 657, 657);
      await expectShows(page, [], 'desktop');
      const guide = await page.evaluate(() => ({
        open: !document.getElementById('keys').hidden,
        right: document.getElementById('guide').getBoundingClientRect().right,
        canvasLeft: document.getElementById('client').getBoundingClientRect().left,
        rows: [...document.querySelectorAll('#keys tr')].map((row) => [row.cells[0].textContent, row.cells[1].textContent]),
      }));
      assert.equal(guide.open, true, 'the guide is open where it fits');
      assert.ok(guide.right <= guide.canvasLeft, `the guide (to ${guide.right}) covers the figure (from ${guide.canvasLeft})`);
      const told = guide.rows.map(([, what]) => what);
      const expectedRows = guideFromModel();
      assert.equal(guide.rows.length, expectedRows.length, `the guide's rows: ${JSON.stringify(guide.rows)}`);
      for (const { words, keys } of expectedRows) {
        const rows = guide.rows.filter(([, what]) => what === words || what.startsWith(`${words} `));
        assert.equal(rows.length, 1, `the guide tells "${words}" in ${rows.length} rows`);
        assert.deepEqual(rows[0][0].split(', ').sort(), keys, `the keys the guide names for "${words}"`);
      }
      assert.deepEqual(guide.rows.find(([keys]) => keys.startsWith('Right')), ['Right, S', 'Ring + (larger)']);
      assert.ok(told.some((what) => what.startsWith('Colour')), 'the colours are told');
    });
    // Where it would cover the figure it waits behind its button.
    await withProgram(shared, { viewport: { width: 500, height: 600 } }, async (page) => {
      const keys = () => page.evaluate(() => [document.getElementById('keys').hidden,
        document.getElementById('keys-button').getAttribute('aria-expanded')]);
      assert.deepEqual(await keys(), [true, 'false']);
      await page.evaluate(() => document.getElementById('keys-button').click());
      assert.deepEqual(await keys(), [false, 'true']);
    });
  });

  // The contrast ratio of two CSS colours "rgb(r, g, b)".
  function contrast(first, second) {
    const luminance = (css) => {
      const [r, g, b] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((value) => {
        const c = value / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
  }

  // One finger on the touch screen: Chromium's through its DevTools
  // protocol, Firefox's through WebDriver BiDi.
  async function finger(page) {
    if (browserName === 'firefox') {
      const screen = page.touchscreen;
      return { down: (x, y) => screen.touchStart(x, y), move: (x, y) => screen.touchMove(x, y), up: () => screen.touchEnd() };
    }
    const session = await page.context().newCDPSession(page);
    const touch = (type, touchPoints) => session.send('Input.dispatchTouchEvent', { type, touchPoints });
    return {
      down: (x, y) => touch('touchStart', [{ x, y, id: 1 }]),
      move: (x, y) => touch('touchMove', [{ x, y, id: 1 }]),
      up: () => touch('touchEnd', []),
    };
  }

  test('a held control stops repeating when the finger slides off it', async () => {
    await withProgram(shared, { ...touchScreen(390, 844), deviceScaleFactor: 1 }, async (page) => {
      await page.touchscreen.tap(5, 5);
      const [x, y] = await buttonCentre(page, 'Ring + (larger)');
      const width = await page.evaluate(() => document.querySelector('[aria-label="Ring + (larger)"]').getBoundingClientRect().width);
      const ring = async () => Number(/^\S+\s+-\s+(\d+)/.exec((await page.title()).replace(/\u00a0/g, ' '))[1]);
      const touch = await finger(page);
      await touch.down(x, y);
      await page.waitForFunction(() => /-\s+1[4-9]\s/.test(document.title.replace(/\u00a0/g, ' ')));  // repeating
      // Sideways, off the button, without lifting the finger.
      for (let step = 1; step <= 5; ++step) {
        await touch.move(x + (step * width) / 3, y);
      }
      const left = await ring();
      await new Promise((resolve) => { setTimeout(resolve, 400); });
      assert.equal(await ring(), left, 'the ring still grows after the finger left the button');
      assert.ok(left < 50, `the ring ran to ${left}`);
      await touch.up();
      await expectShows(page, Array(left - 11).fill('ring+'), 'after the slide');
    });
  });

  test('names hold the visible labels, borders and swatches stand out at 3:1, the colour in use is marked', async () => {
    await withProgram(shared, touchScreen(390, 844), async (page) => {
      await page.touchscreen.tap(5, 5);
      const read = () => page.evaluate(() => {
        const style = (element) => getComputedStyle(element);
        const panel = document.getElementById('controls');
        return {
          canvas: [document.getElementById('client').getAttribute('role'), document.getElementById('client').getAttribute('aria-label')],
          panel: style(panel).backgroundColor,
          buttons: [...panel.querySelectorAll('button')].map((button) => ({
            label: button.textContent,
            name: button.getAttribute('aria-label') ?? button.textContent,
            border: style(button).borderTopColor,
            background: style(button).backgroundColor,
            swatch: button.querySelector('.swatch') && style(button.querySelector('.swatch')).borderTopColor,
            swatchColour: button.querySelector('.swatch') && style(button.querySelector('.swatch')).backgroundColor,
            pressed: button.getAttribute('aria-pressed'),
          })),
        };
      });
      let state = await read();
      assert.equal(state.canvas[0], 'img');
      assert.match(state.canvas[1], /Wyřeno/);
      for (const button of state.buttons) {
        assert.ok(button.name.includes(button.label), `"${button.name}" does not hold "${button.label}"`);
        assert.ok(contrast(button.border, state.panel) >= 3 && contrast(button.border, button.background) >= 3,
          `${button.name}: border ${button.border} on ${state.panel} and ${button.background}`);
        if (button.swatch) {
          assert.ok(contrast(button.swatch, button.background) >= 3, `${button.name}: swatch outline ${button.swatch}`);
        }
      }
      // The buttons' colours are the engine's: the pen colour the model draws with.
      const colours = state.buttons.filter((button) => button.swatch);
      assert.equal(colours.length, 10);
      colours.forEach((button, digit) => {
        const pixels = expected(24, 24, [`colour:${digit}`]).pixels;
        let drawn = null;
        for (let i = 0; i < pixels.length && !drawn; i += 4) {
          if (pixels[i] || pixels[i + 1] || pixels[i + 2]) drawn = `rgb(${pixels[i]}, ${pixels[i + 1]}, ${pixels[i + 2]})`;
        }
        assert.equal(button.swatchColour, drawn, `colour ${digit}`);
      });
      // No digit's colour at the start; then the last digit key's.
      assert.deepEqual(colours.map((button) => button.pressed), Array(10).fill('false'));
      const marked = async () => (await read()).buttons.filter((button) => button.swatch)
        .map((button) => button.pressed).join(' ');
      const only = (chosen) => Array.from({ length: 10 }, (_, digit) => String(digit === chosen)).join(' ');
      await page.keyboard.press('Digit4');
      assert.equal(await marked(), only(4));
      await page.touchscreen.tap(...await buttonCentre(page, 'Colour 7 (light grey)'));
      await page.waitForFunction(() => document.querySelector('[aria-label="Colour 7 (light grey)"]').getAttribute('aria-pressed') === 'true');
      assert.equal(await marked(), only(7));
      // A digit with Control is the browser's, and chooses no colour.
      await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: '2', code: 'Digit2', ctrlKey: true })));
      assert.equal(await marked(), only(7));
    });
  });
});
