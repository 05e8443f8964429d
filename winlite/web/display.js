// The browser side of winlite's web display, linked into wyreno.js with
// emcc --js-library. The page is the screen: the canvas's parent element
// (or Module.screen) is the work area, which a ResizeObserver measures in
// device pixels, and the canvas is the one window's client area, placed in
// it by the display, one canvas pixel per device pixel, so that nothing is
// scaled or smoothed on a high-density screen. Browser events wait in a queue
// here until the program's message loop takes them (winlite_web_next_event);
// when it finds none it sleeps in winlite_web_wait, the one import that
// suspends the program (ASYNCIFY), and the next event wakes it.

mergeInto(LibraryManager.library, {
  $WinliteWeb__deps: ['$Asyncify'],
  $WinliteWeb: {
    kEventKey: 1,
    kEventResized: 2,
    kEventFocusLost: 3,
    kEventWords: 5,  // kind and four values: see imports.h

    // Key flags, as imports.h reads them.
    kKeyExtended: 0x100,  // with the scan code
    kKeyPressed: 1,
    kKeyAlt: 4,
    kKeyControl: 8,

    kRatioOne: 65536,  // the device pixel ratio 1 in the fixed point of imports.h

    canvas: null,
    screen: null,  // the element whose box is the work area
    context: null,
    image: null,  // the ImageData over the pixel buffer, while it stays the same
    queue: [],
    wakeUp: null,  // set while the program sleeps in winlite_web_wait
    decoder: null,
    listening: false,
    observer: null,  // the ResizeObserver on the work area, while listening
    workSize: null,  // [width, height] in device pixels, as last observed
    densityQuery: null,  // matches the present device pixel ratio

    // Set 1 scan codes 0x01 to 0x58 of a PC keyboard, by KeyboardEvent.code,
    // as the platform reports them: Pause (which sends 0xE1 0x1D 0x45) as
    // 0x45, where the keyboard has Num Lock, which is extended instead.
    scanOrder: [
      'Escape', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7',
      'Digit8', 'Digit9', 'Digit0', 'Minus', 'Equal', 'Backspace', 'Tab', 'KeyQ',
      'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO',
      'KeyP', 'BracketLeft', 'BracketRight', 'Enter', 'ControlLeft', 'KeyA', 'KeyS', 'KeyD',
      'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL', 'Semicolon', 'Quote',
      'Backquote', 'ShiftLeft', 'Backslash', 'KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB',
      'KeyN', 'KeyM', 'Comma', 'Period', 'Slash', 'ShiftRight', 'NumpadMultiply', 'AltLeft',
      'Space', 'CapsLock', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6',
      'F7', 'F8', 'F9', 'F10', 'Pause', 'ScrollLock', 'Numpad7', 'Numpad8',
      'Numpad9', 'NumpadSubtract', 'Numpad4', 'Numpad5', 'Numpad6', 'NumpadAdd', 'Numpad1', 'Numpad2',
      'Numpad3', 'Numpad0', 'NumpadDecimal', null, null, 'IntlBackslash', 'F11', 'F12',
    ],
    // Keys that carry the extended flag, with their scan codes after 0xE0.
    extendedScans: {
      NumpadEnter: 0x1C, ControlRight: 0x1D, NumpadDivide: 0x35, PrintScreen: 0x37,
      AltRight: 0x38, Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B,
      ArrowRight: 0x4D, End: 0x4F, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52,
      Delete: 0x53, MetaLeft: 0x5B, MetaRight: 0x5C, ContextMenu: 0x5D, NumLock: 0x45,
    },
    scans: null,  // code -> [scan code, extended], made from the two above

    // The platform's virtual-key codes, by their names without "VK_".
    vk: {
      BACK: 0x08, TAB: 0x09, CLEAR: 0x0C, RETURN: 0x0D, SHIFT: 0x10, CONTROL: 0x11, MENU: 0x12,
      PAUSE: 0x13, CAPITAL: 0x14, ESCAPE: 0x1B, SPACE: 0x20, PRIOR: 0x21, NEXT: 0x22, END: 0x23,
      HOME: 0x24, LEFT: 0x25, UP: 0x26, RIGHT: 0x27, DOWN: 0x28, SNAPSHOT: 0x2C, INSERT: 0x2D,
      DELETE: 0x2E, KEY_0: 0x30, KEY_A: 0x41, LWIN: 0x5B, RWIN: 0x5C, APPS: 0x5D,
      NUMPAD0: 0x60, MULTIPLY: 0x6A, ADD: 0x6B, SUBTRACT: 0x6D, DECIMAL: 0x6E, DIVIDE: 0x6F,
      F1: 0x70, NUMLOCK: 0x90, SCROLL: 0x91, OEM_1: 0xBA, OEM_PLUS: 0xBB, OEM_COMMA: 0xBC,
      OEM_MINUS: 0xBD, OEM_PERIOD: 0xBE, OEM_2: 0xBF, OEM_3: 0xC0, OEM_4: 0xDB, OEM_5: 0xDC,
      OEM_6: 0xDD, OEM_7: 0xDE, OEM_102: 0xE2,
    },
    kLastFunctionKey: 24,  // F24

    // The virtual keys of the keys whose code does not depend on the layout;
    // letters and main-row digits are worked out in virtualKey.
    fixedKeys: {
      Backspace: 'BACK', Tab: 'TAB', Enter: 'RETURN', NumpadEnter: 'RETURN', Pause: 'PAUSE',
      CapsLock: 'CAPITAL', Escape: 'ESCAPE', Space: 'SPACE', PageUp: 'PRIOR', PageDown: 'NEXT',
      End: 'END', Home: 'HOME', ArrowLeft: 'LEFT', ArrowUp: 'UP', ArrowRight: 'RIGHT',
      ArrowDown: 'DOWN', PrintScreen: 'SNAPSHOT', Insert: 'INSERT', Delete: 'DELETE',
      ShiftLeft: 'SHIFT', ShiftRight: 'SHIFT', ControlLeft: 'CONTROL', ControlRight: 'CONTROL',
      AltLeft: 'MENU', AltRight: 'MENU', MetaLeft: 'LWIN', MetaRight: 'RWIN', ContextMenu: 'APPS',
      NumpadMultiply: 'MULTIPLY', NumpadAdd: 'ADD', NumpadSubtract: 'SUBTRACT',
      NumpadDivide: 'DIVIDE', NumLock: 'NUMLOCK', ScrollLock: 'SCROLL',
      // Punctuation by its place on a US keyboard, as the platform's OEM codes.
      Semicolon: 'OEM_1', Equal: 'OEM_PLUS', Comma: 'OEM_COMMA', Minus: 'OEM_MINUS',
      Period: 'OEM_PERIOD', Slash: 'OEM_2', Backquote: 'OEM_3', BracketLeft: 'OEM_4',
      Backslash: 'OEM_5', BracketRight: 'OEM_6', Quote: 'OEM_7', IntlBackslash: 'OEM_102',
    },
    // The keypad with Num Lock off: its keys are the paging keys and arrows.
    keypadNavigation: {
      Insert: 'INSERT', End: 'END', ArrowDown: 'DOWN', PageDown: 'NEXT', ArrowLeft: 'LEFT',
      Clear: 'CLEAR', ArrowRight: 'RIGHT', Home: 'HOME', ArrowUp: 'UP', PageUp: 'PRIOR',
      Delete: 'DELETE',
    },
    // Keys whose browser action a user of this page does not want: scrolling.
    // Everything with Control, Alt or Meta, the function keys, Tab and Escape
    // keep their browser meaning (reload, close, back, full screen...).
    scrollingKeys: ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'PageUp', 'PageDown',
                    'Home', 'End', 'Space', 'Backspace'],

    // The platform's virtual-key code for a browser key, or 0 for none.
    virtualKey: function (event) {
      var vk = WinliteWeb.vk;
      var code = event.code;
      var key = event.key;
      // Letters follow the layout, as there; other scripts and Alt symbols
      // fall back to the key's place.
      if (key.length === 1 && /[a-z]/i.test(key)) {
        return vk.KEY_A + (key.toUpperCase().charCodeAt(0) - 'A'.charCodeAt(0));
      }
      var match = /^Key([A-Z])$/.exec(code);
      if (match) {
        return vk.KEY_A + (match[1].charCodeAt(0) - 'A'.charCodeAt(0));
      }
      // The main row's digits keep their codes with any layout or Shift.
      match = /^Digit([0-9])$/.exec(code);
      if (match) {
        return vk.KEY_0 + Number(match[1]);
      }
      // The keypad's digit keys: VK_NUMPAD0 to 9 with Num Lock, else navigation.
      match = /^Numpad([0-9])$/.exec(code);
      if (match) {
        return /^[0-9]$/.test(key) ? vk.NUMPAD0 + Number(match[1])
                                   : (vk[WinliteWeb.keypadNavigation[key]] || 0);
      }
      if (code === 'NumpadDecimal') {
        return key === 'Delete' ? vk.DELETE : vk.DECIMAL;
      }
      match = /^F([0-9]+)$/.exec(code);
      if (match && Number(match[1]) >= 1 && Number(match[1]) <= WinliteWeb.kLastFunctionKey) {
        return vk.F1 + Number(match[1]) - 1;
      }
      return vk[WinliteWeb.fixedKeys[code]] || 0;
    },

    // The key's set 1 scan code, with kKeyExtended for the keys that send
    // the 0xE0 prefix; 0 for a key a PC keyboard does not have.
    scanCode: function (event) {
      if (!WinliteWeb.scans) {
        WinliteWeb.scans = {};
        WinliteWeb.scanOrder.forEach(function (code, index) {
          if (code) {
            WinliteWeb.scans[code] = [index + 1, false];
          }
        });
        Object.keys(WinliteWeb.extendedScans).forEach(function (code) {
          WinliteWeb.scans[code] = [WinliteWeb.extendedScans[code], true];
        });
      }
      var scan = WinliteWeb.scans[event.code] || [0, false];
      return scan[0] | (scan[1] ? WinliteWeb.kKeyExtended : 0);
    },

    push: function (event) {
      WinliteWeb.queue.push(event);
      var wakeUp = WinliteWeb.wakeUp;
      if (wakeUp) {
        WinliteWeb.wakeUp = null;
        try {
          wakeUp(1);
        } catch (error) {
          // The program ran to its end from here: exit() unwinds with
          // ExitStatus, and the page has already shown that it ended.
          if (!(error instanceof ExitStatus)) throw error;
        }
      }
    },

    onKey: function (event) {
      var down = event.type === 'keydown';
      var key = WinliteWeb.virtualKey(event);
      if (key === 0 || event.isComposing) {
        return;
      }
      // With Control or Meta a key is the browser's shortcut (find, save,
      // copy...) and not the program's. Every release is delivered: the
      // program's key state forgets a key only when it comes up.
      if (down && (event.ctrlKey || event.metaKey)) {
        return;
      }
      // A focused button keeps Space (and Enter, no scrolling key) to press
      // it; its other keys scroll nothing either.
      var pressesButton = event.code === 'Space' && typeof HTMLButtonElement === 'function' &&
                          event.target instanceof HTMLButtonElement;
      if (down && !event.altKey && !pressesButton &&
          WinliteWeb.scrollingKeys.indexOf(event.code) >= 0 && event.preventDefault) {
        event.preventDefault();
      }
      // A held key's repeats are presses again; the program tells them apart.
      var flags = (down ? WinliteWeb.kKeyPressed : 0) |
                  (event.altKey ? WinliteWeb.kKeyAlt : 0) |
                  (event.ctrlKey ? WinliteWeb.kKeyControl : 0);
      WinliteWeb.push([WinliteWeb.kEventKey, key, WinliteWeb.scanCode(event), flags,
                       Math.floor(event.timeStamp) >>> 0]);
    },

    // The page's element for the work area: Module.screen, or the canvas's parent.
    find: function () {
      if (!WinliteWeb.canvas) {
        WinliteWeb.canvas = Module['canvas'] || document.getElementById('client');
      }
      WinliteWeb.screen = Module['screen'] || WinliteWeb.canvas.parentElement;
    },

    // The device pixel ratio in the fixed point the program reads.
    ratio: function () {
      return Math.round((window.devicePixelRatio || 1) * WinliteWeb.kRatioOne);
    },

    // A place a whole number of CSS pixels from the work area's corner lies
    // on the device pixel it names in every browser; a fraction of a CSS
    // pixel may be drawn a device pixel off. The nearest such place to the
    // centred one, within [0, 2 * centred] so that the window stays inside
    // the work area, or the centred one where none is near.
    kPlaceSearch: 32,  // device pixels
    // How near a whole CSS pixel counts as on it: a browser may give the
    // ratio in single precision (0.9 as 0.89999998), which puts a whole
    // place a millionth of a pixel off, far inside layout's 1/64.
    kWholeCss: 1 / 1024,
    exactPlace: function (centred, ratio) {
      for (var step = 0; step <= WinliteWeb.kPlaceSearch; ++step) {
        var candidates = [centred - step, centred + step];
        for (var i = 0; i < candidates.length; ++i) {
          var place = candidates[i];
          var css = place / ratio;
          if (place >= 0 && place <= 2 * centred && Math.abs(css - Math.round(css)) < WinliteWeb.kWholeCss) {
            return place;
          }
        }
      }
      return centred;
    },

    // The page lost the keyboard: its keys' releases go elsewhere.
    onBlur: function () {
      WinliteWeb.push([WinliteWeb.kEventFocusLost, 0, 0, 0, 0]);
    },

    // The whole device pixels of the work area, worked out from its CSS
    // size: where it ends inside a device pixel (the touch controls beside
    // it begin there), that pixel is not the window's.
    kSlack: 1 / 64,  // what layout may leave short of a whole device pixel
    measure: function () {
      var box = WinliteWeb.screen.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      return [Math.floor(box.width * ratio + WinliteWeb.kSlack),
              Math.floor(box.height * ratio + WinliteWeb.kSlack)];
    },

    // A storm of resizes becomes one: only the latest size matters.
    resized: function (size) {
      WinliteWeb.workSize = size;
      var last = WinliteWeb.queue[WinliteWeb.queue.length - 1];
      if (last && last[0] === WinliteWeb.kEventResized) {
        WinliteWeb.queue.pop();
      }
      WinliteWeb.push([WinliteWeb.kEventResized, size[0], size[1], WinliteWeb.ratio(), 0]);
    },

    // The browser's own count of device pixels is exact where layout snaps
    // the work area to them, and may round a fraction up, which the whole
    // pixels from the CSS size do not. Where it is no count of device pixels
    // at all (an emulated ratio that it leaves out), it is far from the CSS
    // size times the ratio, and that product counts.
    onObserved: function (entries) {
      var entry = entries[entries.length - 1];
      var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      var size = WinliteWeb.measure();
      if (box && Math.abs(box.inlineSize - size[0]) <= 1 && Math.abs(box.blockSize - size[1]) <= 1) {
        size = [Math.min(box.inlineSize, size[0]), Math.min(box.blockSize, size[1])];
      }
      WinliteWeb.resized(size);
    },

    // A new device pixel ratio (zoom, another screen) changes the work
    // area's size in device pixels even where the CSS size stays. Where the
    // observer counts device pixels it reports the exact size after this.
    watchDensity: function () {
      if (WinliteWeb.densityQuery) {
        WinliteWeb.densityQuery.removeEventListener('change', WinliteWeb.onDensity);
        WinliteWeb.densityQuery = null;
      }
      if (!WinliteWeb.listening || !window.matchMedia) return;
      WinliteWeb.densityQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      WinliteWeb.densityQuery.addEventListener('change', WinliteWeb.onDensity);
    },

    onDensity: function () {
      WinliteWeb.watchDensity();
      WinliteWeb.resized(WinliteWeb.measure());
    },

    listen: function (on) {
      if (WinliteWeb.listening === on) return;
      WinliteWeb.listening = on;
      var change = on ? window.addEventListener : window.removeEventListener;
      change.call(window, 'keydown', WinliteWeb.onKey);
      change.call(window, 'keyup', WinliteWeb.onKey);
      change.call(window, 'blur', WinliteWeb.onBlur);
      if (on) {
        WinliteWeb.observer = new ResizeObserver(WinliteWeb.onObserved);
        try {
          WinliteWeb.observer.observe(WinliteWeb.screen, { box: 'device-pixel-content-box' });
        } catch (error) {
          WinliteWeb.observer.observe(WinliteWeb.screen);
        }
      } else {
        WinliteWeb.observer.disconnect();
        WinliteWeb.observer = null;
      }
      WinliteWeb.watchDensity();
    },
  },

  // The work area's size in device pixels, as last observed or as laid out
  // before the first observation, and the device pixel ratio.
  winlite_web_work_area__deps: ['$WinliteWeb'],
  winlite_web_work_area: function (width, height, ratio) {
    if (!WinliteWeb.screen) {
      WinliteWeb.find();
    }
    var size = WinliteWeb.workSize || WinliteWeb.measure();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
    HEAP32[ratio >> 2] = WinliteWeb.ratio();
  },

  // Opens the client area on the page's canvas and starts listening; keys
  // the page kept while the program loaded come first, in their order.
  winlite_web_open__deps: ['$WinliteWeb'],
  winlite_web_open: function () {
    WinliteWeb.canvas = null;
    WinliteWeb.find();
    var canvas = WinliteWeb.canvas;
    // Opaque: the program's pixels are, and the browser then puts them on
    // the canvas without weighing each by its alpha.
    WinliteWeb.context = canvas.getContext('2d', { alpha: false });
    WinliteWeb.image = null;
    WinliteWeb.queue.length = 0;
    canvas.hidden = true;
    WinliteWeb.listen(true);
    // For the page, when the program has stopped for good (a trap): the
    // display lets go of the page's events, so that a new instance has them.
    Module['stopDisplay'] = function () {
      WinliteWeb.listen(false);
      WinliteWeb.wakeUp = null;
      WinliteWeb.queue.length = 0;
    };
    var early = Module['takeEarlyKeys'] ? Module['takeEarlyKeys']() : [];
    early.forEach(WinliteWeb.onKey);
  },

  winlite_web_show__deps: ['$WinliteWeb'],
  winlite_web_show: function (visible) {
    WinliteWeb.canvas.hidden = !visible;
  },

  // The window is gone: the canvas is cleared and hidden, keys no longer count.
  winlite_web_close__deps: ['$WinliteWeb'],
  winlite_web_close: function () {
    WinliteWeb.listen(false);
    WinliteWeb.workSize = null;
    WinliteWeb.queue.length = 0;
    WinliteWeb.image = null;
    WinliteWeb.canvas.width = 0;
    WinliteWeb.canvas.height = 0;
    WinliteWeb.canvas.hidden = true;
  },

  // The title as the tab shows it: Windows-1250 bytes decoded, and spaces
  // made no-break spaces, because document.title collapses runs of spaces.
  winlite_web_set_title__deps: ['$WinliteWeb'],
  winlite_web_set_title: function (bytes, length) {
    if (!WinliteWeb.decoder) {
      WinliteWeb.decoder = new TextDecoder('windows-1250');
    }
    var text = WinliteWeb.decoder.decode(HEAPU8.subarray(bytes, bytes + length));
    document.title = text.replace(/ /g, '\u00a0');
  },

  // The window's icon becomes the page's favicon, as a data URL of its file.
  winlite_web_set_icon: function (bytes, length) {
    var text = '';
    for (var i = 0; i < length; i++) {
      text += String.fromCharCode(HEAPU8[bytes + i]);
    }
    var link = document.querySelector('link[rel=icon]');
    if (!link) {
      link = document.createElement('link');
      link.rel = 'icon';
      document.head.appendChild(link);
    }
    link.href = 'data:image/x-icon;base64,' + btoa(text);
  },

  // Gives the canvas the client area's size and place in the work area, in
  // device pixels; its CSS box is the same at the present ratio, so that
  // each canvas pixel lies on one device pixel.
  winlite_web_place_canvas__deps: ['$WinliteWeb'],
  winlite_web_place_canvas: function (left, top, width, height) {
    var canvas = WinliteWeb.canvas;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    var ratio = window.devicePixelRatio || 1;
    var style = canvas.style;
    style.left = WinliteWeb.exactPlace(left, ratio) / ratio + 'px';
    style.top = WinliteWeb.exactPlace(top, ratio) / ratio + 'px';
    style.width = width / ratio + 'px';
    style.height = height / ratio + 'px';
  },

  // Puts the changed part of the RGBA pixel buffer (the canvas's size) on
  // the canvas with one putImageData.
  winlite_web_present__deps: ['$WinliteWeb'],
  winlite_web_present: function (pixels, width, height, left, top, right, bottom) {
    if (width === 0 || height === 0 || left >= right || top >= bottom) {
      return;  // ImageData cannot be empty
    }
    var image = WinliteWeb.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                            width, height);
      WinliteWeb.image = image;
    }
    WinliteWeb.context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
  },

  // Copies the oldest waiting event into words (see imports.h); 0 when
  // none waits.
  winlite_web_next_event__deps: ['$WinliteWeb'],
  winlite_web_next_event: function (words) {
    var event = WinliteWeb.queue.shift();
    if (!event) {
      return 0;
    }
    for (var i = 0; i < WinliteWeb.kEventWords; ++i) {
      HEAP32[(words >> 2) + i] = event[i];
    }
    return 1;
  },

  // Sleeps until an event waits. The program resumes from the event's
  // handler, with no other compiled code on the stack.
  winlite_web_wait__deps: ['$WinliteWeb', '$Asyncify'],
  winlite_web_wait: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      if (WinliteWeb.queue.length > 0) {
        wakeUp(1);
      } else {
        WinliteWeb.wakeUp = wakeUp;
      }
    });
  },
});
