// What every browser test needs: the site served on 127.0.0.1 by the
// project's own server, the system's Chromium driven by playwright-core, and
// a page that fails the test on any page error or console error.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { chromium } from 'playwright-core';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The site to serve: the web build's folder, from the environment that CTest
// sets, or build/web for a run by hand.
export const siteDir = process.env.WYRENO_WEB_DIR ?? path.join(sourceDir, 'build/web');

export const chromiumPath = process.env.WYRENO_CHROMIUM ?? '/usr/bin/chromium';

// Starts scripts/serve-web on a free port and resolves to { url, stop }.
export async function serveSite(folder = siteDir) {
  // The server ends with its standard input, so also when this process is killed.
  const server = spawn(
    'python3', [path.join(sourceDir, 'scripts/serve-web'), folder, '--until-stdin-closes'],
    { stdio: ['pipe', 'pipe', 'inherit'] },
  );
  const lines = createInterface({ input: server.stdout });
  const [first] = await Promise.race([
    once(lines, 'line'),
    once(server, 'exit').then(([code]) => {
      throw new Error(`the site server ended at once (exit code ${code})`);
    }),
  ]);
  return {
    url: first.trim(),
    stop: async () => {
      if (server.exitCode === null) {
        const exited = once(server, 'exit');
        server.stdin.end();
        await exited;
      }
    },
  };
}

// Headless Chromium with a fresh profile (playwright-core gives every launch
// a new temporary --user-data-dir and removes it at close). No network
// services, no GPU and no sandbox, which a root user inside a container lacks.
export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// A new page that records page errors and console errors; check() throws
// when there were any.
export async function watchedPage(browser, options = {}) {
  const context = await browser.newContext({ viewport: { width: 320, height: 240 }, ...options });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  return {
    page,
    problems,
    check() {
      if (problems.length > 0) {
        throw new Error(`the page reported problems:\n${problems.join('\n')}`);
      }
    },
    close: () => context.close(),
  };
}
