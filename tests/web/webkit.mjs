// WebKitGTK, driven by WebKitWebDriver over classic WebDriver (JSON over
// HTTP, with node's own fetch) on a private Xvfb, behind the part
// of playwright-core's API that the page tests use: contexts with a
// viewport, and pages that navigate, evaluate, wait for a function, press
// keys ("Shift+KeyS"), use the mouse and change their size.
//
// Classic WebDriver gives no touch screen, no device pixel ratio but 1 and
// no script that runs before the page's own; a context that asks for one of
// them fails at once, and the tests that need them skip in WebKit. The
// page's errors are read from the page itself: listeners put in once it has
// loaded, and collected when it navigates or closes.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { systemPythonPath, webkitDriverPath } from './browsers.mjs';

// The browser the driver starts: a window that is only a web view.
const windowScript = path.join(path.dirname(fileURLToPath(import.meta.url)), 'webkit-window.py');

// Room for the largest page the tests ask for (1700 x 2600).
const kScreen = '1920x2700x24';
// How long the driver may take to answer at all.
const kDriverStart = 30_000;
// Playwright's default for a wait.
const kWait = 30_000;
const kStopSignals = ['SIGINT', 'SIGTERM', 'SIGHUP'];

// WebDriver's code points for the keys the tests press by name.
const kKeys = {
  Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Backspace: '\uE003', Space: ' ', ' ': ' ',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Meta: '\uE03D',
};
// What the main row's digits type with Shift on a US keyboard (Xvfb's layout).
const kShiftedDigits = ')!@#$%^&*(';

// The character a key name ("KeyS", "Digit7", "ArrowUp") sends, with Shift held or not.
function keyValue(name, shift) {
  const letter = /^Key([A-Z])$/.exec(name);
  if (letter) {
    return shift ? letter[1] : letter[1].toLowerCase();
  }
  const digit = /^Digit([0-9])$/.exec(name);
  if (digit) {
    return shift ? kShiftedDigits[Number(digit[1])] : digit[1];
  }
  if (name in kKeys) {
    return kKeys[name];
  }
  if ([...name].length === 1) {
    return name;
  }
  throw new Error(`no WebDriver key for "${name}"`);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts a program, keeping the end of its output for the error that a
// failed start reports.
function startProgram(file, args, options = {}) {
  const child = spawn(file, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  child.output = '';
  for (const stream of [child.stdout, child.stderr]) {
    stream.on('data', (chunk) => { child.output = (child.output + chunk).slice(-4000); });
  }
  return child;
}

async function stop(child) {
  if (child && child.exitCode === null && child.signalCode === null) {
    const exited = once(child, 'exit');
    child.kill();
    await exited;
  }
}

// A private X server; resolves to { server, display } once it takes clients.
async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', kScreen, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let log = '';
  server.stderr.on('data', (chunk) => { log = (log + chunk).slice(-4000); });
  const lines = createInterface({ input: server.stdio[3] });
  const [number] = await Promise.race([
    once(lines, 'line'),
    once(server, 'exit').then(([code]) => {
      throw new Error(`Xvfb ended at once (exit code ${code}):\n${log}`);
    }),
  ]);
  return { server, display: `:${number.trim()}` };
}

// The WebDriver server at base: command(method, path, body) resolves to the
// value of its answer, or throws the error it answers with.
function webDriver(base) {
  return async (method, path, body) => {
    const response = await fetch(`${base}${path}`, {
      method,
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}`);
    }
    return value;
  };
}

// Resolves once the driver answers its status; throws when it ends first or
// does not answer in time.
async function driverReady(driver, command) {
  const deadline = Date.now() + kDriverStart;
  for (;;) {
    if (driver.exitCode !== null) {
      throw new Error(`WebKitWebDriver ended at once (exit code ${driver.exitCode}):\n${driver.output}`);
    }
    let answer;
    try {
      answer = await command('GET', '/status');
      if (answer.ready) {
        return;
      }
    } catch (error) {
      answer = error.message;
    }
    if (Date.now() > deadline) {
      throw new Error(`WebKitWebDriver not ready after ${kDriverStart} ms: ${JSON.stringify(answer)}`);
    }
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

// The page's own error records: uncaught errors, rejected promises, console
// errors and elements whose file did not load, kept in the page until read.
function watchErrors() {
  if (window.wyrenoWebKitProblems) {
    return;
  }
  const problems = [];
  window.wyrenoWebKitProblems = problems;
  window.addEventListener('error', (event) => {
    if (event.target === window) {
      problems.push(['pageerror', event.message]);
    } else {
      problems.push(['requestfailed', event.target.src ?? event.target.href ?? event.target.tagName]);
    }
  }, true);
  window.addEventListener('unhandledrejection', (event) => {
    problems.push(['pageerror', String(event.reason?.message ?? event.reason)]);
  });
  const consoleError = console.error;
  console.error = (...parts) => {
    problems.push(['console', parts.map(String).join(' ')]);
    consoleError.apply(console, parts);
  };
}

// What a fresh profile would not have: the site's workers, caches and storage.
async function forgetSite() {
  if (!window.isSecureContext) {
    return;
  }
  for (const registration of await navigator.serviceWorker?.getRegistrations() ?? []) {
    await registration.unregister();
  }
  for (const name of await window.caches?.keys() ?? []) {
    await window.caches.delete(name);
  }
  localStorage.clear();
  sessionStorage.clear();
}

class WebKitPage {
  constructor(command, handle, ownWindow, viewport) {
    this.command = command;
    this.handle = handle;
    this.ownWindow = ownWindow;
    this.viewport = viewport;
    this.listeners = { pageerror: [], console: [], requestfailed: [] };
    this.held = new Set();
    const page = this;
    this.keyboard = {
      // "Control+Shift+KeyS": the modifiers held around the last key.
      async press(keys) {
        const parts = keys === '+' ? ['+'] : keys.split('+');
        const key = parts.pop();
        const shift = parts.includes('Shift') || page.held.has('Shift');
        const value = keyValue(key, shift);
        await page.keys([
          ...parts.map((modifier) => ({ type: 'keyDown', value: keyValue(modifier) })),
          { type: 'keyDown', value }, { type: 'keyUp', value },
          ...parts.reverse().map((modifier) => ({ type: 'keyUp', value: keyValue(modifier) })),
        ]);
      },
      async down(key) {
        await page.keys([{ type: 'keyDown', value: keyValue(key, page.held.has('Shift')) }]);
        page.held.add(key);
      },
      async up(key) {
        await page.keys([{ type: 'keyUp', value: keyValue(key, page.held.has('Shift')) }]);
        page.held.delete(key);
      },
    };
    const pointer = (actions) => this.command('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
    const moveTo = (x, y) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 });
    this.mouse = {
      click: (x, y) => pointer([moveTo(x, y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]),
      move: (x, y) => pointer([moveTo(x, y)]),
      down: () => pointer([{ type: 'pointerDown', button: 0 }]),
      up: () => pointer([{ type: 'pointerUp', button: 0 }]),
    };
  }

  keys(actions) {
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  on(event, listener) {
    this.listeners[event]?.push(listener);
  }

  // Hands the errors the page has recorded to the listeners, as
  // playwright-core's page events would have.
  async collectErrors() {
    const problems = await this.evaluate(() => window.wyrenoWebKitProblems?.splice(0) ?? []);
    for (const [kind, text] of problems) {
      const event = {
        pageerror: { message: text },
        console: { type: () => 'error', text: () => text },
        requestfailed: { url: () => text },
      }[kind];
      for (const listener of this.listeners[kind] ?? []) {
        listener(event);
      }
    }
  }

  async goto(url) {
    await this.collectErrors();
    await this.command('POST', '/url', { url });
    await this.evaluate(watchErrors);
  }

  title() {
    return this.command('GET', '/title');
  }

  // fn: a function, called with arg, or an expression's source; a promise
  // it returns is waited for.
  evaluate(fn, arg = null) {
    const script = typeof fn === 'function' ? `return (${fn})(arguments[0]);` : `return (${fn});`;
    return this.command('POST', '/execute/sync', { script, args: [arg] });
  }

  // Waits in the page, frame by frame, until fn(arg) (or the expression fn)
  // is truthy; resolves to a handle of that value.
  async waitForFunction(fn, arg = null, options = {}) {
    const timeout = options.timeout ?? kWait;
    const predicate = typeof fn === 'function' ? `(${fn})` : `(() => (${fn}))`;
    const outcome = await this.command('POST', '/execute/sync', {
      script: `const predicate = ${predicate};
        const [arg, timeout] = arguments;
        const deadline = performance.now() + timeout;
        // A hidden page runs no animation frames: the timer keeps a wait going.
        const nextFrame = () => new Promise((resolve) => {
          requestAnimationFrame(resolve);
          setTimeout(resolve, 100);
        });
        return (async () => {
          for (;;) {
            const value = await predicate(arg);
            if (value) return { value };
            if (performance.now() > deadline) return { timedOut: true };
            await nextFrame();
          }
        })();`,
      args: [arg, timeout],
    });
    if (outcome.timedOut) {
      throw new Error(`waiting ${timeout} ms for ${String(fn).slice(0, 200)}: it never held`);
    }
    return { jsonValue: async () => outcome.value };
  }

  addInitScript() {
    throw new Error('classic WebDriver runs no script in WebKit before the page\'s own');
  }

  // The window is the page: the page has the window's size once it has
  // learnt of it.
  async setViewportSize({ width, height }) {
    await this.command('POST', '/window/rect', { width, height });
    try {
      await this.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height],
        { timeout: kWait });
    } catch {
      const shown = await this.evaluate(() => [innerWidth, innerHeight]);
      throw new Error(`the WebKit window gives a ${shown.join(' x ')} page, not ${width} x ${height}`);
    }
    this.viewport = { ...this.viewport, width, height };
  }

  async close() {
    await this.collectErrors();
    await this.evaluate(forgetSite);
    if (this.ownWindow) {
      await this.command('DELETE', '/window');
    } else {
      await this.command('POST', '/url', { url: 'about:blank' });
    }
  }
}

// A context's page takes the session's first window where it is free (a new
// window costs a new web process), else a window of its own; either is
// cleared of the site's workers, caches and storage when the context closes.
class WebKitContext {
  constructor(browser, options) {
    const { viewport = { width: 1280, height: 720 }, deviceScaleFactor = 1, hasTouch = false, isMobile = false } = options;
    if (deviceScaleFactor !== 1 || hasTouch || isMobile) {
      throw new Error('classic WebDriver gives WebKit no touch screen and no device pixel ratio but 1');
    }
    this.browser = browser;
    this.viewport = viewport;
    this.pages = [];
  }

  async newPage() {
    const { browser } = this;
    const ownWindow = !browser.firstWindowFree;
    const handle = ownWindow
      ? (await browser.command('POST', '/window/new', { type: 'window' })).handle : browser.firstWindow;
    browser.firstWindowFree = false;
    await browser.command('POST', '/window', { handle });
    const page = new WebKitPage(browser.command, handle, ownWindow, this.viewport);
    this.pages.push(page);
    await page.setViewportSize(this.viewport);
    return page;
  }

  async close() {
    for (const page of this.pages.splice(0)) {
      await this.browser.command('POST', '/window', { handle: page.handle });
      await page.close();
      this.browser.firstWindowFree ||= !page.ownWindow;
    }
    await this.browser.command('POST', '/window', { handle: this.browser.firstWindow });
  }
}

// WebKitGTK in a WebDriver session on a private X server. The session's
// first window stays open, so that the session outlives every context.
export async function launchWebKit() {
  const { server, display } = await startXvfb();
  const children = [server];
  const stopChildren = () => {
    for (const child of children) child.kill();
  };
  // Also when the test is stopped from outside (CTest's timeout): the X
  // server and the driver, which ends the browser, go with it.
  const stopOnSignal = (signal) => {
    stopChildren();
    process.kill(process.pid, signal);
  };
  process.on('exit', stopChildren);
  for (const signal of kStopSignals) process.once(signal, stopOnSignal);
  try {
    const port = await freePort();
    const environment = { ...process.env, DISPLAY: display, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' };
    delete environment.WAYLAND_DISPLAY;
    const driver = startProgram(webkitDriverPath, [`--port=${port}`], { env: environment });
    children.push(driver);
    const driverCommand = webDriver(`http://127.0.0.1:${port}`);
    await driverReady(driver, driverCommand);
    const { sessionId } = await driverCommand('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: systemPythonPath, args: [windowScript] },
          // Longer than any wait of a test, which ends itself first.
          timeouts: { script: 4 * kWait, pageLoad: 4 * kWait },
        },
      },
    });
    const session = `/session/${sessionId}`;
    const command = (method, path, body) => driverCommand(method, `${session}${path}`, body);
    const browser = { command, firstWindow: await command('GET', '/window'), firstWindowFree: true };
    return {
      newContext: async (options = {}) => new WebKitContext(browser, options),
      async close() {
        await driverCommand('DELETE', session);
        await stop(driver);
        await stop(server);
        process.off('exit', stopChildren);
        for (const signal of kStopSignals) process.off(signal, stopOnSignal);
      },
    };
  } catch (error) {
    stopChildren();
    process.off('exit', stopChildren);
    for (const signal of kStopSignals) process.off(signal, stopOnSignal);
    throw error;
  }
}
