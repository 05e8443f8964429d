// The trace digest of the WebAssembly build, run in Chromium, against the
// known-good digest: every ring and wheel pair at the digest's pen values and
// client sizes must trace the same points in the same order, the fast way and
// the plain way, in the plain module and in the SIMD module.
//   node digest.test.mjs KNOWN_DIGEST   (the site from WYRENO_WEB_DIR)
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inWatchedPage, serveSite, sharedBrowser, testPagesDir } from './harness.mjs';

const knownDigest = process.argv[2];
const kDigestTimeoutMs = 300_000;

const shared = sharedBrowser();

// "641x387 11/7 100%: 12345 0123456789abcdef" -> the trace's name and its digest.
function parse(line) {
  const colon = line.indexOf(': ');
  return { name: line.slice(0, colon), digest: line.slice(colon + 2) };
}

async function browserDigest(program, query) {
  return inWatchedPage(shared.browser, async (page) => {
    const pages = await serveSite(testPagesDir);
    try {
      await page.goto(`${pages.url}run.html?program=${program}${query}`);
      await page.waitForFunction(() => window.programOutput.exitCode !== null, null, {
        timeout: kDigestTimeoutMs,
        polling: 500,
      });
      return await page.evaluate(() => window.programOutput);
    } finally {
      await pages.stop();
    }
  });
}

for (const [way, program, query] of [
  ['the fast way', 'trace_digest', ''],
  ['the plain way', 'trace_digest', '&arg=--plain'],
  ['the fast way with SIMD', 'trace_digest_simd', ''],
]) {
  test(`the browser traces every curve as the known digest, ${way}`, { timeout: kDigestTimeoutMs }, async () => {
    assert.ok(knownDigest, 'usage: digest.test.mjs KNOWN_DIGEST');
    const known = readFileSync(knownDigest, 'utf8')
      .split('\n')
      .filter((line) => line !== '');
    const web = await browserDigest(program, query);

    assert.equal(web.exitCode, 0, `the digest ended with ${web.exitCode}: ${web.errors.join(' ')}`);
    assert.equal(web.lines.length, known.length, 'the browser printed another number of traces');
    const differences = [];
    known.forEach((line, index) => {
      if (web.lines[index] !== line) {
        const ours = parse(line);
        const theirs = parse(web.lines[index]);
        differences.push(`${ours.name}: known ${ours.digest}, browser ${theirs.digest} (${theirs.name})`);
      }
    });
    assert.deepEqual(differences.slice(0, 20), [], `${differences.length} of ${known.length} traces differ`);
  });
}
