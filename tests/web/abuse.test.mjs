// Bad input to the program in the browser: keys it does not bind, held keys
// that repeat, keys with modifiers, floods of keys and resizes, a page of no
// size, and keys around the end. None may raise an error in the page, and
// the title and picture must still be the engine's.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  expectShows, sharedBrowser, waitForCanvasSize, waitForFirstTitle, withProgram, inWatchedPage,
} from './harness.mjs';

const shared = sharedBrowser();

// Dispatches keydown and keyup for each [key, code, modifiers] in one go (in
// a Page or a Frame),
// without returning to the test in between; returns which keydowns the page
// cancelled (preventDefault).
function dispatchKeys(page, keys) {
  return page.evaluate((list) => list.map(([key, code, modifiers = {}]) => {
    const init = { key, code, bubbles: true, cancelable: true, ...modifiers };
    const down = new KeyboardEvent('keydown', init);
    window.dispatchEvent(down);
    window.dispatchEvent(new KeyboardEvent('keyup', init));
    return down.defaultPrevented;
  }), keys);
}

describe('keys the program does not bind', () => {
  test('change neither the title nor the picture', async () => {
    await withProgram(shared, async (page) => {
      const unbound = [
        'Tab', 'Enter', 'Space', 'Backspace', 'Insert', 'Delete', 'F1', 'F2', 'F10', 'KeyA',
        'KeyZ', 'KeyQ', 'Semicolon', 'Quote', 'Minus', 'Equal', 'BracketLeft', 'Backslash',
        'ShiftLeft', 'ControlRight', 'AltLeft', 'MetaLeft', 'CapsLock',
        'NumLock', 'NumpadAdd', 'NumpadDecimal', 'NumpadEnter', 'ContextMenu', 'Pause',
      ];
      for (const key of unbound) {
        await page.keyboard.press(key);
        await expectShows(page, [], key);
      }
      // Keys no virtual-key code stands for: unknown, dead, composing (IME).
      await dispatchKeys(page, [
        ['Unidentified', ''], ['Dead', 'BracketLeft'], ['Process', 'KeyS', { isComposing: true }],
        ['s', 'KeyS', { isComposing: true }], ['F25', 'F25'], ['', ''], ['\\', 'IntlBackslash'],
      ]);
      await expectShows(page, [], 'unknown keys');
    });
  });
});

describe('held keys', () => {
  test('repeat as the platform repeats them: each repeat steps again', async () => {
    await withProgram(shared, async (page) => {
      for (let i = 0; i < 6; ++i) {
        await page.keyboard.down('ArrowRight');  // the second and later arrive with repeat set
      }
      await page.keyboard.up('ArrowRight');
      await expectShows(page, Array(6).fill('ring+'), 'Right held for five repeats');
      await page.keyboard.down('KeyD');
      await page.keyboard.down('KeyD');
      await page.keyboard.down('Digit2');  // another key while D is held
      await page.keyboard.up('KeyD');
      await page.keyboard.up('Digit2');
      await expectShows(page, [...Array(6).fill('ring+'), 'wheel+', 'wheel+', 'colour:2'], 'D held, then 2');
    });
  });
});

describe('keys with modifiers', () => {
  test('Shift still gives the key; Control and the logo key leave it to the browser; Alt makes a system key', async () => {
    await withProgram(shared, async (page) => {
      const steps = [
        ['Shift+ArrowUp', ['wheel+']],
        ['Shift+KeyF', ['pen+10']],
        // The browser's shortcuts: find, save, bookmark, copy, cut, paste,
        // find next, bookmarks, tabs, history, and words or the page's ends.
        ...['KeyF', 'KeyS', 'KeyD', 'KeyC', 'KeyX', 'KeyV', 'KeyG', 'KeyB', 'Digit5',
          'ArrowRight', 'ArrowLeft', 'ArrowUp', 'Home', 'End', 'PageUp', 'PageDown',
        ].map((key) => [`Control+${key}`, []]),
        ['Control+Shift+PageDown', []],
        ['Meta+KeyS', []],
        ['Meta+KeyF', []],
        ['Meta+ArrowRight', []],
        // WM_SYSKEYDOWN, which the program leaves alone.
        ['Alt+KeyS', []],
        ['Alt+Digit3', []],
        ['Control+Alt+KeyX', []],
        ['Alt+ArrowLeft', []],
        ['Alt+Escape', []],  // not a plain Escape: the program goes on
      ];
      const operations = [];
      for (const [keys, ops] of steps) {
        await page.keyboard.press(keys);
        operations.push(...ops);
        await expectShows(page, operations, keys);
      }
    });
  });

  test('the page keeps the browser\'s shortcuts and takes only keys that would scroll', async () => {
    await withProgram(shared, async (page) => {
      const cases = [
        // [key, code, modifiers, cancelled]
        ['ArrowDown', 'ArrowDown', {}, true],
        ['PageUp', 'PageUp', {}, true],
        [' ', 'Space', {}, true],
        ['s', 'KeyS', {}, false],
        ['r', 'KeyR', { ctrlKey: true }, false],
        ['w', 'KeyW', { ctrlKey: true }, false],
        ['F5', 'F5', {}, false],
        ['F11', 'F11', {}, false],
        ['ArrowLeft', 'ArrowLeft', { altKey: true }, false],
        ['ArrowDown', 'ArrowDown', { ctrlKey: true }, false],
        ['Tab', 'Tab', {}, false],
      ];
      const cancelled = await dispatchKeys(page, cases.map(([key, code, modifiers]) => [key, code, modifiers]));
      assert.deepEqual(
        cancelled.map((value, index) => `${cases[index][1]} ${JSON.stringify(cases[index][2])}: ${value}`),
        cases.map(([, code, modifiers, value]) => `${code} ${JSON.stringify(modifiers)}: ${value}`),
      );
      // Cancelled or not, the keys without Control reached the program:
      // Down, Page Up and S step; Alt+Left is a system key.
      await expectShows(page, ['wheel-', 'pen+1', 'ring+'], 'after the shortcuts');
    });
  });
});

describe('floods', () => {
  test('five hundred keys in one go are all taken in order', async () => {
    await withProgram(shared, async (page) => {
      const cycle = [
        [['ArrowRight', 'ArrowRight'], 'ring+'], [['ArrowUp', 'ArrowUp'], 'wheel+'],
        [['Home', 'Home'], 'pen+10'], [['PageDown', 'PageDown'], 'pen-1'],
        [['7', 'Digit7'], 'colour:7'], [['ArrowLeft', 'ArrowLeft'], 'ring-'],
        [['v', 'KeyV'], 'pen-10'], [['x', 'KeyX'], 'ring-'],
      ];
      const keys = [];
      const operations = [];
      for (let i = 0; i < 500; ++i) {
        const [key, op] = cycle[(i * 5 + Math.floor(i / 7)) % cycle.length];
        keys.push(key);
        operations.push(op);
      }
      await dispatchKeys(page, keys);
      await expectShows(page, operations, 'after the flood');
    });
  });

  // The window asked for 200 x 200 on a 240 x 200 page.
  test('a storm of resizes ends in one picture of the last size', async () => {
    await withProgram(shared, async (page) => {
      for (let i = 0; i < 40; ++i) {
        await page.setViewportSize({ width: 100 + ((i * 37) % 400), height: 60 + ((i * 53) % 300) });
      }
      await page.setViewportSize({ width: 333, height: 180 });
      await waitForCanvasSize(page, 200, 180);
      await expectShows(page, [], 'after the storm');
    });
  });
});

describe('a page of no size', () => {
  // A browser window cannot be made that small, but a page can be embedded
  // in a frame of no size: the program starts there and the frame grows
  // later; the window asked for nothing there takes what the frame has.
  test('paints nothing, still keeps the title, and recovers', async () => {
    await inWatchedPage(shared.browser, { viewport: { width: 400, height: 300 } }, async (page) => {
      await page.setContent(
        `<iframe id="frame" src="${shared.site.url}" style="border: 0; width: 0; height: 0"></iframe>`);
      const frame = await (await page.$('#frame')).contentFrame();
      await waitForFirstTitle(frame);
      await expectShows(frame, [], '0 x 0');
      await dispatchKeys(frame, [['ArrowRight', 'ArrowRight'], ['6', 'Digit6']]);
      await expectShows(frame, ['ring+', 'colour:6'], '0 x 0 after keys');

      const resizeFrame = async (width, height) => {
        await page.evaluate(([w, h]) => {
          const element = document.getElementById('frame');
          element.style.width = `${w}px`;
          element.style.height = `${h}px`;
        }, [width, height]);
        await waitForCanvasSize(frame, width, height);
      };
      await resizeFrame(0, 150);
      await expectShows(frame, ['ring+', 'colour:6'], '0 x 150');
      await resizeFrame(260, 180);
      await expectShows(frame, ['ring+', 'colour:6'], '260 x 180');
      await resizeFrame(260, 0);
      await expectShows(frame, ['ring+', 'colour:6'], '260 x 0');
      await resizeFrame(120, 90);
      await expectShows(frame, ['ring+', 'colour:6'], '120 x 90');
    });
  });
});

describe('around the end', () => {
  test('keys queued behind Escape are dropped with the window', async () => {
    await withProgram(shared, async (page) => {
      await dispatchKeys(page, [
        ['ArrowRight', 'ArrowRight'], ['Escape', 'Escape'], ['ArrowRight', 'ArrowRight'],
        ['Escape', 'Escape'], ['1', 'Digit1'],
      ]);
      const notice = page.locator('#notice');
      await notice.waitFor({ state: 'visible' });
      assert.equal(await page.locator('#notice-text').innerText(), 'Wyřeno has ended.');
      await page.setViewportSize({ width: 300, height: 300 });
      await page.keyboard.press('ArrowUp');
      assert.equal(await page.locator('#notice-text').innerText(), 'Wyřeno has ended.');
    });
  });
});
