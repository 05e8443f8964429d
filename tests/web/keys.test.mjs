// The browser display's key tables (winlite/web/display.js) without a
// browser: the virtual-key code and scan code that each kind of key gives.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { test } from 'node:test';
import assert from 'node:assert/strict';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = readFileSync(path.join(here, '../../winlite/web/display.js'), 'utf8');

// display.js hands its library to emscripten's mergeInto; emscripten makes
// $WinliteWeb the global WinliteWeb that its functions use.
function loadDisplay() {
  const context = { LibraryManager: { library: {} } };
  context.mergeInto = (library, members) => Object.assign(library, members);
  vm.runInNewContext(source, context);
  context.WinliteWeb = context.LibraryManager.library.$WinliteWeb;
  return context.WinliteWeb;
}

const web = loadDisplay();
const kExtended = web.kKeyExtended;

// [what, KeyboardEvent.key, .code, virtual key, scan code (with kExtended)]
const keys = [
  ['letter S', 's', 'KeyS', 0x53, 0x1F],
  ['letter by the layout (AZERTY A on the Q key)', 'a', 'KeyQ', 0x41, 0x10],
  ['a Cyrillic letter by its place', 'ы', 'KeyS', 0x53, 0x1F],
  ['digit 1', '1', 'Digit1', 0x31, 0x02],
  ['AZERTY 1 (&)', '&', 'Digit1', 0x31, 0x02],
  ['Right arrow', 'ArrowRight', 'ArrowRight', 0x27, 0x4D | kExtended],
  ['keypad 8, Num Lock on', '8', 'Numpad8', 0x68, 0x48],
  ['keypad 8, Num Lock off', 'ArrowUp', 'Numpad8', 0x26, 0x48],
  ['keypad Enter', 'Enter', 'NumpadEnter', 0x0D, 0x1C | kExtended],
  ['right Ctrl', 'Control', 'ControlRight', 0x11, 0x1D | kExtended],
  ['left Ctrl', 'Control', 'ControlLeft', 0x11, 0x1D],
  ['Num Lock', 'NumLock', 'NumLock', 0x90, 0x45 | kExtended],
  ['Pause', 'Pause', 'Pause', 0x13, 0x45],
  ['F4', 'F4', 'F4', 0x73, 0x3E],
  ['F24, on no PC keyboard', 'F24', 'F24', 0x87, 0],
  ['a key without a code', 'Unidentified', '', 0, 0],
];

test('each kind of key gives its virtual-key code and scan code', () => {
  for (const [what, key, code, virtualKey, scanCode] of keys) {
    const event = { key, code };
    assert.equal(web.virtualKey(event), virtualKey, `${what}: virtual key`);
    assert.equal(web.scanCode(event), scanCode, `${what}: scan code`);
  }
});

test('no two keys share a scan code', () => {
  const seen = new Map();
  for (const code of [...web.scanOrder.filter(Boolean), ...Object.keys(web.extendedScans)]) {
    const scan = web.scanCode({ code });
    assert.ok(!seen.has(scan), `${code} and ${seen.get(scan)} share the scan code ${scan.toString(16)}`);
    seen.set(scan, code);
  }
});
