// scripts/serve-web as a visitor's browser uses it: downloads broken off
// half-way (a reload while loading, a closed tab) are no errors, and the
// server's only output stays the address line; it serves only its folder,
// and the site folder holds only the site.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, siteDir, sourceDir } from './harness.mjs';

// Sends a GET for file and breaks the connection off after the first bytes
// of the answer, with a reset or a plain close.
async function brokenDownload(port, file, reset) {
  const socket = net.connect(port, '127.0.0.1');
  await once(socket, 'connect');
  socket.write(`GET /${file} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`);
  await once(socket, 'data');
  if (reset) {
    socket.resetAndDestroy();
  } else {
    socket.destroy();
  }
}

test('broken-off downloads leave the address line as the only output', async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'wyreno-serve-'));
  try {
    writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>t</title>');
    writeFileSync(path.join(folder, 'large.wasm'), Buffer.alloc(16 << 20, 0x61));
    const server = spawn('python3', [path.join(sourceDir, 'scripts/serve-web'), folder, '--until-stdin-closes']);
    let stdout = '';
    let stderr = '';
    server.stdout.on('data', (chunk) => { stdout += chunk; });
    server.stderr.on('data', (chunk) => { stderr += chunk; });
    while (!stdout.includes('\n')) {
      await once(server.stdout, 'data');
    }
    const url = new URL(stdout.trim());
    for (const reset of [true, false, true, false]) {
      await brokenDownload(Number(url.port), 'large.wasm', reset);
    }
    // The server still serves, whole files, with the type a browser needs.
    const response = await fetch(new URL('large.wasm', url));
    assert.equal(response.headers.get('content-type'), 'application/wasm');
    assert.equal((await response.arrayBuffer()).byteLength, 16 << 20);

    const exited = once(server, 'exit');
    server.stdin.end();
    await exited;
    assert.equal(stderr, '');
    assert.match(stdout, /^http:\/\/127\.0\.0\.1:\d+\/\n$/);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('only the folder\'s files: no listings, nothing outside it, also through links', async () => {
  const parent = mkdtempSync(path.join(tmpdir(), 'wyreno-serve-'));
  const folder = path.join(parent, 'site');
  try {
    mkdirSync(path.join(folder, 'icons'), { recursive: true });
    writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>t</title>');
    writeFileSync(path.join(folder, 'icons', 'a.png'), 'png');
    writeFileSync(path.join(parent, 'secret.txt'), 'secret');
    symlinkSync(path.join(parent, 'secret.txt'), path.join(folder, 'link.txt'));
    symlinkSync(parent, path.join(folder, 'up'));
    const site = await serveSite(folder);
    try {
      const status = async (address) => (await fetch(new URL(address, site.url))).status;
      assert.equal(await status(''), 200);
      assert.equal(await status('icons/a.png'), 200);
      for (const address of ['icons/', 'icons', 'link.txt', 'up/secret.txt', 'up/', '../secret.txt', '%2e%2e/secret.txt']) {
        assert.equal(await status(address), 404, address);
      }
    } finally {
      await site.stop();
    }
  } finally {
    rmSync(parent, { recursive: true, force: true });
  }
});

// What a visitor downloads (with what installing the site and keeping it
// offline fetch), and nothing of the build: a deployment copies the folder
// as it is.
const kSiteFiles = [
  'apple-touch-icon.png', 'icon-192.png', 'icon-512.png', 'icon-maskable.png', 'index.html',
  'manifest.webmanifest', 'page.css', 'page.js', 'sw.js', 'wyreno-simd.wasm', 'wyreno-wasm.js', 'wyreno.ico', 'wyreno.js', 'wyreno.wasm',
];

test('the site folder holds exactly what a visitor downloads', () => {
  const files = readdirSync(siteDir, { recursive: true, withFileTypes: true })
    .map((entry) => path.relative(siteDir, path.join(entry.parentPath ?? entry.path, entry.name)) + (entry.isDirectory() ? '/' : ''))
    .sort();
  assert.deepEqual(files, kSiteFiles);
});

// A site owner's strict Content-Security-Policy (script-src and style-src
// 'self') blocks any script, style or event handler written into the page:
// the page's own are files of the site.
test('the page has no inline script, style or event handler', () => {
  const page = readFileSync(path.join(siteDir, 'index.html'), 'utf8');
  const inline = [
    ['a script element without src', /<script\b(?![^>]*\bsrc=)[^>]*>/gi],
    ['a style element', /<style\b/gi],
    ['a style attribute', /<[^>]+\sstyle\s*=/gi],
    ['an event handler attribute', /<[^>]+\son[a-z]+\s*=/gi],
    ['a javascript: address', /javascript:/gi],
  ];
  for (const [what, pattern] of inline) {
    assert.deepEqual(page.match(pattern) ?? [], [], what);
  }
  assert.match(page, /<script src="page\.js\?build=[0-9a-f]+" defer><\/script>/);
  assert.match(page, /<link rel="stylesheet" href="page\.css\?build=[0-9a-f]+">/);
});
