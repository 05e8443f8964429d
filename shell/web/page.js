// The page's script: loads the program into the page's canvas, shows why
// when it cannot run, and gives touch screens and screen readers the
// program's keys and settings. Comment lines go out with the build.
'use strict';
(function () {
  // This build's name, from this script's own address: every file the page
  // asks for names it, so that a service worker that meanwhile took a newer
  // build still answers with this build's files.
  var kBuild = new URL(document.currentScript.src).searchParams.get('build');
  var root = document.documentElement;
  var workArea = document.getElementById('screen');
  var canvas = document.getElementById('client');
  var notice = document.getElementById('notice');
  var noticeText = document.getElementById('notice-text');
  var startAgain = document.getElementById('start-again');
  var controls = document.getElementById('controls');
  var statusLine = document.getElementById('status');
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var said = document.getElementById('said');
  var statusWords = document.getElementById('status-words');
  var state = 'loading';  // then 'running', or 'over' once a notice is shown

  // While the notice covers the page, what it covers can neither take the
  // focus nor be found by a screen reader.
  function cover(covered) {
    workArea.inert = covered;
    controls.inert = covered;
  }

  // Replaces the client area with a plain sentence, and a way to start
  // over where that can help.
  function say(text, offerStart) {
    state = 'over';
    stopKeepingEarlyKeys();
    canvas.hidden = true;
    loading.hidden = true;
    noticeText.textContent = text;
    startAgain.hidden = !offerStart;
    notice.hidden = false;
    cover(true);
    if (offerStart) {
      startAgain.focus();
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('Wyřeno runs as WebAssembly, which this browser does not support or has turned off.', false);
    return;
  }

  // ---- Loading the program -----------------------------------------------
  function siteFile(name) {
    return name + '?build=' + kBuild;
  }
  // From disk (file://) no fetch is allowed: the program file then comes
  // as a script that carries the same bytes.
  var fromDisk = location.protocol === 'file:';
  // The web app's manifest, which a browser would only fail to fetch from disk.
  if (!fromDisk) {
    var manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
  }
  // The program comes as two modules of the same program: one with
  // WebAssembly's 128-bit vectors, which trace faster, and a plain one that
  // every browser with WebAssembly runs. A browser gets the first if it
  // validates a tiny module that uses those vectors (i8x16.popcnt, of the
  // final instruction set). From disk the page takes the plain one.
  var kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  function programFile() {
    if (fromDisk) {
      return 'wyreno-wasm.js';
    }
    return WebAssembly.validate(kSimdProbe) ? 'wyreno-simd.wasm' : 'wyreno.wasm';
  }

  var kMissing = 'Wyřeno could not be loaded: its program file is missing from this site. ' +
                 'Reloading will not help; the site needs to be built or copied again.';
  var kDamaged = 'Wyřeno could not be loaded: its program file is damaged. ' +
                 'Reloading will not help; the site needs to be built or copied again.';
  var kNetwork = 'Wyřeno could not be loaded: the connection to the site failed. ' +
                 'Please check the connection and start again.';
  function siteFault(status) {
    return 'Wyřeno could not be loaded: the site answered with an error (' + status + ') ' +
           'instead of its program file. The fault lies with the site, not with the ' +
           'connection; please try again later.';
  }
  function missingFromDisk(file) {
    return 'Wyřeno could not be loaded: the file ' + file + ' is missing from the ' +
           'folder of this page. Please copy the whole folder again.';
  }
  function damagedOnDisk(file) {
    return 'Wyřeno could not be loaded: the file ' + file + ' in the folder of this ' +
           'page is damaged. Please copy the whole folder again.';
  }
  var kEnded = 'Wyřeno has ended.';
  var kNoWindow = 'Wyřeno stopped because it could not open its window.';
  var kCrash = 'Wyřeno stopped because of an internal error.';

  // Why the program could not load: the sentence for the visitor, whether
  // starting again can help, and the reason for the console.
  function LoadFailure(sentence, offerStart, reason) {
    this.sentence = sentence;
    this.offerStart = offerStart;
    this.reason = reason;
  }
  function failedToLoad(failure) {
    if (state === 'over') return;
    console.warn('Wyřeno could not be loaded:', String(failure.reason));
    say(failure.sentence, failure.offerStart);
  }
  // The site answered, but not with the file.
  function answerFailure(file, status) {
    var reason = file + ': HTTP ' + status;
    return status === 404 || status === 410 ? new LoadFailure(kMissing, false, reason)
                                            : new LoadFailure(siteFault(status), true, reason);
  }
  function connectionFailure(reason) {
    return new LoadFailure(kNetwork, true, reason);
  }

  // Keys pressed before the program listens wait here, in order, and the
  // display takes them when it opens (takeEarlyKeys).
  var earlyKeys = [];
  function keepEarlyKey(event) {
    earlyKeys.push(event);
  }
  function keepEarlyKeys() {
    window.addEventListener('keydown', keepEarlyKey);
    window.addEventListener('keyup', keepEarlyKey);
  }
  function stopKeepingEarlyKeys() {
    window.removeEventListener('keydown', keepEarlyKey);
    window.removeEventListener('keyup', keepEarlyKey);
    var keys = earlyKeys;
    earlyKeys = [];
    return keys;
  }

  function loadScript(source, onLoad, onError) {
    var script = document.createElement('script');
    script.src = source;
    script.onload = onLoad;
    script.onerror = onError;
    document.body.appendChild(script);
  }

  // The program's script: resolves to its factory, createWyreno. A script
  // that does not arrive cannot tell why; asking for it once more can.
  function loadFactory() {
    return new Promise(function (resolve, reject) {
      loadScript(siteFile('wyreno.js'), function () {
        if (typeof window.createWyreno === 'function') {
          resolve(window.createWyreno);
        } else {
          reject(new LoadFailure(fromDisk ? damagedOnDisk('wyreno.js') : kDamaged, false,
                                 'wyreno.js defines no program'));
        }
      }, function () {
        if (fromDisk) {
          reject(new LoadFailure(missingFromDisk('wyreno.js'), false, 'wyreno.js did not load'));
          return;
        }
        fetch(siteFile('wyreno.js'), { cache: 'no-store' }).then(function (response) {
          // There now: it broke off on the way.
          reject(response.ok ? connectionFailure('wyreno.js broke off while loading')
                             : answerFailure('wyreno.js', response.status));
        }, function (error) {
          reject(connectionFailure(error));
        });
      });
    });
  }

  // The program compiled from the site's file: as it arrives, off the
  // page's thread, where the site sends it as WebAssembly; else from its
  // bytes once they are all there. Bytes that are no program are a damaged
  // file; anything else that stops them is the connection.
  var kWasmType = /^\s*application\/wasm\s*$/i;
  function programFromSite() {
    var file = programFile();
    return fetch(siteFile(file), { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) {
        throw answerFailure(file, response.status);
      }
      showProgress(response);
      if (WebAssembly.compileStreaming && kWasmType.test(response.headers.get('Content-Type') || '')) {
        return WebAssembly.compileStreaming(response);
      }
      return response.arrayBuffer().then(function (bytes) {
        return WebAssembly.compile(bytes);
      });
    }).catch(function (error) {
      if (error instanceof LoadFailure) throw error;
      throw error instanceof WebAssembly.CompileError ? new LoadFailure(kDamaged, false, error)
                                                      : connectionFailure(error);
    });
  }

  // The same program from the script that carries its bytes as base64 text.
  function programFromDisk() {
    var file = programFile();
    return new Promise(function (resolve, reject) {
      loadScript(siteFile(file), function () {
        try {
          var text = atob(window.wyrenoWasm);
          var array = new Uint8Array(text.length);
          for (var i = 0; i < text.length; ++i) array[i] = text.charCodeAt(i);
          resolve(array);
        } catch (error) {
          reject(new LoadFailure(damagedOnDisk(file), false, error));
        }
      }, function () {
        reject(new LoadFailure(missingFromDisk(file), false, file + ' did not load'));
      });
    }).then(function (array) {
      return WebAssembly.compile(array).catch(function (error) {
        throw new LoadFailure(damagedOnDisk(file), false, error);
      });
    });
  }

  // The compiled program, which every start instantiates anew.
  function compileProgram() {
    return fromDisk ? programFromDisk() : programFromSite();
  }

  // The factory and the compiled program, each loaded once and kept, so
  // that starting again needs no network; one that failed is tried again.
  var factory = null;
  var program = null;
  function loadOnce(promise, forget) {
    promise.catch(forget);
    return promise;
  }

  function loadProgram() {
    factory = factory || loadOnce(loadFactory(), function () { factory = null; });
    program = program || loadOnce(compileProgram(), function () { program = null; });
  }
  // Asked for at once, before the page's controls are made: the program
  // file is the longest wait.
  loadProgram();

  // The instance running now: callbacks of an earlier one are ignored.
  var current = null;

  // Starts the program afresh: a new instance of the module, with nothing
  // kept from an earlier run.
  function start() {
    state = 'loading';
    notice.hidden = true;
    cover(false);
    delete notice.dataset.exitCode;
    document.title = 'Wyřeno';
    keepEarlyKeys();
    canvasReady = false;
    loadProgram();
    Promise.all([factory, program]).then(function (loaded) {
      run(loaded[0], loaded[1]);
    }).catch(function (error) {
      if (error instanceof LoadFailure) {
        failedToLoad(error);
      } else {
        stopped(error);
      }
    });
  }
  // A new run starts with the program's own colour, which no button marks.
  startAgain.addEventListener('click', function () {
    markColour(-1);
    start();
  });

  function run(createWyreno, module) {
    var instance = {
      canvas: canvas,
      instantiateWasm: function (imports, receive) {
        WebAssembly.instantiate(module, imports).then(function (created) {
          // The program starts from here, in a task of its own, so that
          // instantiating and starting do not hold the page up together;
          // what goes wrong now is no load failure.
          setTimeout(function () {
            try {
              receive(created, module);
            } catch (error) {
              ifCurrent(stopped)(error);
            }
          });
        }, ifCurrent(stopped));
        return {};
      },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      // Runs just before WinMain, which paints before it first waits; the
      // service worker's downloads wait until then.
      onRuntimeInitialized: ifCurrent(function () {
        state = 'running';
        setTimeout(keepForOffline);
      }),
      takeEarlyKeys: stopKeepingEarlyKeys,
      // The program returned from WinMain, or called exit.
      onExit: ifCurrent(ended),
      onAbort: ifCurrent(stopped),
    };
    function ifCurrent(callback) {
      return function (value) {
        if (current === instance) callback(value);
      };
    }
    current = instance;
    // An abort also rejects the factory's promise; onAbort has said it.
    createWyreno(instance).catch(function () {});
  }

  // A normal end says so; a failure code (no window) says it plainly and
  // leaves the code to the console.
  function ended(code) {
    notice.dataset.exitCode = String(code);
    document.title = 'Wyřeno (ended)';
    if (code !== 0) {
      console.warn('Wyřeno ended with exit code ' + code + '.');
    }
    say(code === 0 ? kEnded : kNoWindow, true);
  }

  // The program failed: a crash once it runs, before that a damaged file
  // (the program file unless another is named). Its display stops
  // listening, as the program cannot go on.
  function stopped(error, file) {
    if (state === 'over') return;
    if (current && current.stopDisplay) current.stopDisplay();
    if (state === 'running') {
      console.error('Wyřeno stopped:', String(error));
      say(kCrash, true);
    } else {
      var damaged = fromDisk ? damagedOnDisk(file || programFile()) : kDamaged;
      failedToLoad(new LoadFailure(damaged, false, error));
    }
  }

  // A trap or an error thrown in the program's code, which reaches the
  // page as an uncaught error: the program cannot go on.
  window.addEventListener('error', function (event) {
    var script = /\/(wyreno(-wasm)?\.js)(\?|$)/.exec(event.filename || '');
    if (script || event.error instanceof WebAssembly.RuntimeError) {
      stopped(event.error || event.message, script ? script[1] : undefined);
    }
  });

  // ---- Offline -------------------------------------------------------------
  // Once the program runs, a service worker keeps the site's files, so that
  // the next visit runs without a network; never from disk, where browsers
  // allow none. Asking at once whether a new build is out (rather than when
  // the browser gets round to it) lets the next load have it.
  var keptForOffline = false;
  function keepForOffline() {
    if (keptForOffline || fromDisk || !('serviceWorker' in navigator)) return;
    keptForOffline = true;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      // This page has all its files now, so a newer build's worker may
      // take over once it has all of its own (see sw.js): one the browser
      // found while the page loaded, or the page's own update finds. Not
      // one found later, while another page of the site may be loading.
      function letTakeOver() {
        var worker = registration.installing || registration.waiting;
        function take() {
          if (worker.state === 'installed') worker.postMessage('take');
        }
        if (worker) {
          worker.addEventListener('statechange', take);
          take();
        }
      }
      letTakeOver();
      // Offline this fails, and the kept build goes on serving.
      registration.update().then(letTakeOver, function () {});
    }, function (error) {
      console.warn('Wyřeno is not kept for offline use:', String(error));
    });
  }

  // ---- Loading ----------------------------------------------------------
  // The sign stays until the program's first title, which follows its
  // first paint; the status line keeps its place all along.
  var kProgramTitle = /^Wyřeno\u00a0/;

  // Follows the program file's download on the progress bar, from a copy
  // of its stream, where its size is known.
  function showProgress(response) {
    var total = Number(response.headers.get('Content-Length'));
    var encoded = (response.headers.get('Content-Encoding') || 'identity') !== 'identity';
    if (response.body && response.body.getReader && total > 0 && !encoded) {
      var reader = response.clone().body.getReader();
      var received = 0;
      progress.max = total;
      progress.value = 0;
      var next = function (chunk) {
        if (chunk.done) return;
        received += chunk.value.length;
        progress.value = Math.min(received, total);
        reader.read().then(next, function () {});
      };
      reader.read().then(next, function () {});
    }
  }

  // ---- The commands: buttons, keys guide, colours --------------------------
  // Each command of the program with its key, the button's label, what the
  // button does in words, and the keys a keyboard user presses for it.
  var commands = [
    { code: 'ArrowLeft', label: 'Ring −', name: 'Ring − (smaller)', keys: 'Left, X' },
    { code: 'ArrowRight', label: 'Ring +', name: 'Ring + (larger)', keys: 'Right, S' },
    { code: 'ArrowDown', label: 'Wheel −', name: 'Wheel − (smaller)', keys: 'Down, C' },
    { code: 'ArrowUp', label: 'Wheel +', name: 'Wheel + (larger)', keys: 'Up, D' },
    { code: 'End', label: 'Pen −10', name: 'Pen −10 %', keys: 'End, V' },
    { code: 'Home', label: 'Pen +10', name: 'Pen +10 %', keys: 'Home, F' },
    { code: 'PageDown', label: 'Pen −1', name: 'Pen −1 %', keys: 'Page Down, B' },
    { code: 'PageUp', label: 'Pen +1', name: 'Pen +1 %', keys: 'Page Up, G' },
  ];
  // The pen colours of the digits, from the program's palette at build time.
  var palette = [/*@WYRENO_PALETTE@*/];
  var colourNames = ['grey', 'blue', 'green', 'cyan', 'red', 'magenta', 'yellow', 'light grey',
                     'violet', 'pink'];
  palette.forEach(function (colour, digit) {
    commands.push({ code: 'Digit' + digit, label: String(digit), colour: colour,
                    name: 'Colour ' + digit + ' (' + colourNames[digit] + ')', keys: String(digit) });
  });
  commands.push({ code: 'Escape', label: 'Quit', name: 'Quit', keys: 'Escape' });

  var colourButtons = [];
  commands.forEach(function (command) {
    var button = document.createElement('button');
    button.type = 'button';
    button.dataset.code = command.code;
    button.textContent = command.label;
    if (command.name !== command.label) button.setAttribute('aria-label', command.name);
    if (command.colour) {
      var swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = command.colour;
      button.appendChild(swatch);
      button.className = 'colour';
      button.setAttribute('aria-pressed', 'false');
      colourButtons.push(button);
    } else if (command.code === 'Escape') {
      button.className = 'quit';
    }
    controls.appendChild(button);
  });

  // The keys guide: the same commands, a row each, the colours in one row.
  var guideRows = document.querySelector('#keys tbody');
  function guideRow(keys, what) {
    var row = guideRows.insertRow();
    var head = document.createElement('th');
    head.scope = 'row';
    head.textContent = keys;
    row.appendChild(head);
    row.insertCell().textContent = what;
  }
  commands.forEach(function (command) {
    if (!command.colour) {
      guideRow(command.keys, command.name);
    } else if (command.label === '0') {
      guideRow('0 to 9', 'Colour');
    }
  });

  // Open while the space beside the figure holds it, until the visitor
  // chooses; the button opens and closes it.
  var keysButton = document.getElementById('keys-button');
  var keysTable = document.getElementById('keys');
  var guideChosen = false;
  function showGuide(open) {
    keysTable.hidden = !open;
    keysButton.setAttribute('aria-expanded', String(open));
  }
  keysButton.addEventListener('click', function () {
    guideChosen = true;
    showGuide(keysTable.hidden);
  });
  // Whether the open guide stands beside the figure rather than over it.
  function guideFits() {
    // The figure is square: beside it is what the page has beyond its height.
    var wasHidden = keysTable.hidden;
    keysTable.hidden = false;
    var needed = keysTable.getBoundingClientRect().right + 8;
    keysTable.hidden = wasHidden;
    var box = workArea.getBoundingClientRect();
    return needed <= (box.width - Math.min(box.width, box.height)) / 2;
  }
  // Measured as the page is laid out anyway, not while this script runs.
  var guideBeside = false;
  function fitGuide() {
    guideBeside = guideFits();
    if (!guideChosen) showGuide(guideBeside);
  }
  new ResizeObserver(fitGuide).observe(workArea);
  // Escape closes the guide where it stands over the figure, as a popup,
  // and reaches the program only once it is closed; its release goes too.
  var escapeTaken = false;
  window.addEventListener('keydown', function (event) {
    if (event.code !== 'Escape' || state === 'over' || keysTable.hidden ||
        keysButton.getClientRects().length === 0 || guideBeside) {
      return;
    }
    event.stopImmediatePropagation();
    event.preventDefault();
    escapeTaken = true;
    guideChosen = true;
    showGuide(false);
  }, true);
  window.addEventListener('keyup', function (event) {
    if (event.code === 'Escape' && escapeTaken) {
      escapeTaken = false;
      event.stopImmediatePropagation();
    }
  }, true);

  // The selected colour, marked on its button: the last digit key that
  // reached the program (the keyboard's or a button's); -1 for the
  // program's own colour at its start.
  var colour = -1;
  function markColour(digit) {
    colour = digit;
    colourButtons.forEach(function (button, index) {
      button.setAttribute('aria-pressed', String(index === digit));
    });
    tellSettings();
  }
  window.addEventListener('keydown', function (event) {
    var match = /^Digit([0-9])$/.exec(event.code || '');
    if (match && state !== 'over' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      markColour(Number(match[1]));
    }
  }, true);

  // ---- The settings in words and on the touch panel -----------------------
  // The program's title, "Wyřeno  -  11 / 7   50%", as a screen reader
  // should say it: "Ring 11, wheel 7, pen 50 %, colour red". A polite live
  // region tells each change, on every page; the touch panel's line says the
  // same to a screen reader while it shows the title as the tab does
  // (phones hide the tab).
  var kStartColourName = 'rose';  // the engine's pen colour before any digit
  var kTitleSettings = /(\d+)\s*\/\s*(\d+)\s+(\d+)%$/;
  function tellSettings() {
    var settings = kTitleSettings.exec(document.title.replace(/\u00a0/g, ' '));
    if (!settings || state === 'over') return;
    var words = 'Ring ' + settings[1] + ', wheel ' + settings[2] + ', pen ' + settings[3] +
                ' %, colour ' + (colour < 0 ? kStartColourName : colourNames[colour]);
    if (said.textContent !== words) {
      said.textContent = words;
      statusWords.textContent = words;
    }
  }
  // Chromium makes a canvas's buffers for the screen as frames need them
  // and lets the spare ones go once the page has loaded, so the first key
  // would wait while it makes one anew (a copy of every pixel into fresh
  // memory), where later keys reuse it. One more frame of the same pixels
  // (a pixel drawn onto itself) a little after the first paint has it made
  // while the visitor is still looking.
  var kCanvasReadyDelay = 500;  // ms after the first title: after the load settles
  var canvasReady = false;
  function readyCanvas() {
    if (canvasReady) return;
    canvasReady = true;
    setTimeout(function () {
      requestAnimationFrame(function () {
        if (state !== 'over' && canvas.width > 0) {
          canvas.getContext('2d').drawImage(canvas, 0, 0, 1, 1, 0, 0, 1, 1);
        }
      });
    }, kCanvasReadyDelay);
  }
  // The program's first title also ends the loading sign.
  new MutationObserver(function () {
    if (!kProgramTitle.test(document.title)) return;
    statusLine.textContent = document.title;
    loading.hidden = true;
    tellSettings();
    readyCanvas();
  }).observe(document.querySelector('title'), { childList: true, characterData: true, subtree: true });

  // ---- Touch controls ----------------------------------------------------
  function showControls() {
    root.classList.add('touch');
  }
  var coarse = window.matchMedia('(pointer: coarse)');
  if (coarse.matches) showControls();
  window.addEventListener('touchstart', showControls, { passive: true, once: true });
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch') showControls();
  }, { passive: true });

  // A control is the key it names: it sends that key's keydown and keyup
  // to the page, where the display takes it as it takes the keyboard's.
  // Held, it repeats as a held key does, until the finger lifts or leaves it.
  var kRepeatDelay = 500;
  var kRepeatInterval = 33;
  var held = null;  // { code, button, pointer, timer }
  function keyOf(code) {
    return code.indexOf('Digit') === 0 ? code.slice(5) : code;
  }
  function sendKey(type, code, repeat) {
    window.dispatchEvent(new KeyboardEvent(type, { key: keyOf(code), code: code, repeat: repeat }));
  }
  function release() {
    if (!held) return;
    clearTimeout(held.timer);
    sendKey('keyup', held.code, false);
    held = null;
  }
  function repeat() {
    sendKey('keydown', held.code, true);
    held.timer = setTimeout(repeat, kRepeatInterval);
  }
  function isOver(element, event) {
    var box = element.getBoundingClientRect();
    return event.clientX >= box.left && event.clientX < box.right &&
           event.clientY >= box.top && event.clientY < box.bottom;
  }
  controls.addEventListener('pointerdown', function (event) {
    var button = event.target.closest('button');
    if (!button || event.button !== 0) return;
    event.preventDefault();  // no focus change, no text selection, no emulated mouse
    release();
    // A touch keeps its pointer on the button it began on; let go of it,
    // so that the button hears the finger leave.
    if (button.hasPointerCapture && button.hasPointerCapture(event.pointerId)) {
      button.releasePointerCapture(event.pointerId);
    }
    held = { code: button.dataset.code, button: button, pointer: event.pointerId, timer: 0 };
    sendKey('keydown', held.code, false);
    held.timer = setTimeout(repeat, kRepeatDelay);
  });
  ['pointerup', 'pointercancel'].forEach(function (type) {
    controls.addEventListener(type, release, true);
  });
  controls.addEventListener('pointerleave', function (event) {
    if (held && event.target === held.button) release();
  }, true);
  controls.addEventListener('pointermove', function (event) {
    if (held && event.pointerId === held.pointer && !isOver(held.button, event)) release();
  }, true);
  // Activated without a pointer (the keyboard, a screen reader): one press.
  controls.addEventListener('click', function (event) {
    var button = event.target.closest('button');
    if (!button || event.detail !== 0) return;
    sendKey('keydown', button.dataset.code, false);
    sendKey('keyup', button.dataset.code, false);
  });

  start();
})();
