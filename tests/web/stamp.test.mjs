// tools/stamp_site.py, which names a build of the site and writes its page and
// service worker, in node alone: on small sites of the test's own, and on the
// page's and the worker's own sources.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import assert from 'node:assert/strict';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const stampSite = path.join(sourceDir, 'tools/stamp_site.py');

// A line of a script that holds only a // comment, wherever it starts.
const kCommentLine = /^\s*\/\//;

// Stamps a site of one kept file from the page and worker templates given as
// text; returns the page and worker written and the build's name.
function stamp({ page, worker, kept }) {
  const folder = mkdtempSync(path.join(tmpdir(), 'wyreno-stamp-'));
  try {
    const site = path.join(folder, 'site');
    mkdirSync(site);
    writeFileSync(path.join(folder, 'page.html'), page);
    writeFileSync(path.join(folder, 'sw.js'), worker);
    writeFileSync(path.join(site, 'wyreno.js'), kept);
    execFileSync('python3', [stampSite, site, path.join(folder, 'page.html'), path.join(folder, 'sw.js'),
      'wyreno.js']);
    const stampedPage = readFileSync(path.join(site, 'index.html'), 'utf8');
    return {
      page: stampedPage,
      worker: readFileSync(path.join(site, 'sw.js'), 'utf8'),
      name: /\?build=([0-9a-f]+)/.exec(stampedPage)[1],
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const site = {
  page: '<!doctype html><title>A</title>\n<script src="wyreno.js?build=@BUILD@"></script>\n',
  worker: 'const kBuild = \'@BUILD@\';\nconst kFiles = new Map(Object.entries(@FILES@));\n',
  kept: 'var program = 1;\n',
};

test('the build\'s name changes with any byte of the page, the worker or a kept file', () => {
  const { name } = stamp(site);
  assert.equal(stamp(site).name, name, 'the same site stamped again');
  // [what changed, the site with that byte changed]
  const changes = [
    ['the page template', { ...site, page: site.page.replace('<title>A', '<title>B') }],
    ['the worker template', { ...site, worker: site.worker.replace('kBuild', 'kBuilt') }],
    ['a kept file', { ...site, kept: site.kept.replace('1', '2') }],
  ];
  for (const [what, changed] of changes) {
    assert.notEqual(stamp(changed).name, name, what);
  }
});

test('the page and the worker go out without the lines that hold only a // comment', () => {
  // [line in both templates, whether it goes out]
  const lines = [
    ['// a comment at the start of the line', false],
    ['    // an indented comment', false],
    ['\t\t// a comment after tabs', false],
    ['var a = 1;  // code with a comment after it', true],
    ['var url = "http://example.org/";', true],
    ['/* a block comment */', true],
  ];
  const body = lines.map(([line]) => `${line}\n`).join('');
  const stamped = stamp({ ...site, page: site.page + body, worker: site.worker + body });
  const kept = lines.filter(([, out]) => out).map(([line]) => line);
  for (const [file, text] of [['page', stamped.page], ['worker', stamped.worker]]) {
    const out = text.split('\n');
    assert.deepEqual(out.filter((line) => lines.some(([known]) => known === line)), kept, file);
  }

  // The program's own page and worker, as the site serves them.
  const own = stamp({
    page: readFileSync(path.join(sourceDir, 'shell/web/index.html'), 'utf8'),
    worker: readFileSync(path.join(sourceDir, 'shell/web/sw.js'), 'utf8'),
    kept: site.kept,
  });
  for (const [file, text] of [['index.html', own.page], ['sw.js', own.worker]]) {
    const comments = text.split('\n').filter((line) => kCommentLine.test(line));
    assert.deepEqual(comments, [], file);
  }
});
