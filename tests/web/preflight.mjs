// Loaded before a browser test (node --import): when something the test needs
// is not installed, says in one line what is missing and how to install it,
// and ends with the code that CTest reports as skipped.
import { accessSync, constants, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumPath, firefoxPath } from './browsers.mjs';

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
