// Loaded before a browser test (node --import): when something the test needs
// is not installed, says in one line what is missing and how to install it,
// and ends with the code that CTest reports as skipped.
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumPath, firefoxPath, systemPythonPath, webkitDriverPath } from './browsers.mjs';

const kSkipped = 77;
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function skip(reason) {
  console.log(`Skipped: ${reason}`);
  process.exit(kSkipped);
}

function executable(file) {
  try {
    accessSync(file, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

const packages = ['playwright-core', 'puppeteer-core'].filter(
  (name) => !existsSync(path.join(sourceDir, 'node_modules', name, 'package.json')));
if (packages.length > 0) {
  skip(`${packages.join(' and ')} not in ${path.join(sourceDir, 'node_modules')}; ` +
    `install them with scripts/deps web (or npm ci in ${sourceDir})`);
}
// WYRENO_BROWSER names the browser the test drives, "none" when it drives none.
const browser = process.env.WYRENO_BROWSER ?? 'chromium';
const browserPath = { chromium: chromiumPath, firefox: firefoxPath }[browser];
if (browserPath && !executable(browserPath)) {
  skip(`no ${browser} at ${browserPath}; install it with scripts/deps web`);
}
// WebKit: its WebDriver server, WebKitGTK for the system's Python, and the
// private X server it draws on (webkit.mjs starts it).
if (browser === 'webkit') {
  if (!executable(webkitDriverPath)) {
    skip(`no WebKitWebDriver at ${webkitDriverPath}; install webkit2gtk-driver with scripts/deps web`);
  }
  const bindings = spawnSync(systemPythonPath,
    ['-c', 'import gi; gi.require_version("Gtk", "3.0"); gi.require_version("WebKit2", "4.1")'],
    { stdio: 'ignore' });
  if (bindings.status !== 0) {
    skip(`no WebKitGTK for ${systemPythonPath}; install python3-gi and gir1.2-webkit2-4.1 with scripts/deps web`);
  }
  const onPath = (name) => (process.env.PATH ?? '').split(':')
    .some((folder) => folder !== '' && executable(path.join(folder, name)));
  if (!onPath('Xvfb')) {
    skip('no Xvfb to run WebKit on; install xvfb with scripts/deps web');
  }
}
