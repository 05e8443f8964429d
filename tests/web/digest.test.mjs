// The trace digest of the WebAssembly build, run in Chromium, against the
// native build's: every ring and wheel pair at the digest's pen values and
// client sizes must trace the same points in the same order.
//   node digest.test.mjs NATIVE_DIGEST   (the site from WYRENO_WEB_DIR)
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inWatchedPage, serveSite, sharedBrowser, testPagesDir } from './harness.mjs';

const nativeDigest = process.argv[2];
const kDigestTimeoutMs = 300_000;

const shared = sharedBrowser();

// "641x387 11/7 100%: 12345 0123456789abcdef" -> the trace's name and its digest.
function parse(line) {
  const colon = line.indexOf(': ');
  return { name: line.slice(0, colon), digest: line.slice(colon + 2) };
}

test('the browser traces every curve exactly as the native build', { timeout: kDigestTimeoutMs }, async () => {
  assert.ok(nativeDigest, 'usage: digest.test.mjs NATIVE_DIGEST');
  const native = execFileSync(nativeDigest, { encoding: 'utf8', maxBuffer: 1 << 24 })
    .split('\n')
    .filter((line) => line !== '');

  const web = await inWatchedPage(shared.browser, async (page) => {
    const pages = await serveSite(testPagesDir);
    try {
      await page.goto(`${pages.url}run.html?program=trace_digest`);
      await page.waitForFunction(() => window.programOutput.exitCode !== null, null, {
        timeout: kDigestTimeoutMs,
        polling: 500,
      });
      return await page.evaluate(() => window.programOutput);
    } finally {
      await pages.stop();
    }
  });

  assert.equal(web.exitCode, 0, `the digest ended with ${web.exitCode}: ${web.errors.join(' ')}`);
  assert.equal(web.lines.length, native.length, 'the browser printed another number of traces');
  const differences = [];
  native.forEach((line, index) => {
    if (web.lines[index] !== line) {
      const ours = parse(line);
      const theirs = parse(web.lines[index]);
      differences.push(`${ours.name}: native ${ours.digest}, browser ${theirs.digest} (${theirs.name})`);
    }
  });
  assert.deepEqual(differences, [], `${differences.length} of ${native.length} traces differ`);
});
