// scripts/serve-web as a visitor's browser uses it: downloads broken off
// half-way (a reload while loading, a closed tab) are no errors, and the
// server's only output stays the address line.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sourceDir } from './harness.mjs';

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
