// The site as an installable app: in Chromium its manifest and icons drawn
// from the program's icon; in Chromium and Firefox the page running offline
// after the first visit, and a new build taken whole at the first or second
// load after it is published, never mixed with the one before.
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import {
  browserName, chromiumOptions, expectShows, inWatchedPage, serveSite, sharedBrowser, siteDir, sourceDir,
  watchedPage, withProgram,
} from './harness.mjs';

const shared = sharedBrowser();

// Folders the tests made, removed after the last.
const copies = [];
after(() => copies.forEach((folder) => rmSync(folder, { recursive: true, force: true })));

describe('installable', { skip: browserName !== 'chromium' && 'Chromium\'s own checks' }, () => {
  // Contexts of their own are incognito, where Chromium installs nothing:
  // this test has a profile of its own.
  test('Chromium finds the site installable, with a manifest that names and describes it', async () => {
    const profile = mkdtempSync(path.join(tmpdir(), 'wyreno-profile-'));
    copies.push(profile);
    const context = await chromium.launchPersistentContext(profile, chromiumOptions);
    try {
      const page = await context.newPage();
      await page.goto(shared.site.url);
      await page.waitForFunction(() => document.title.endsWith('%'));
      const session = await context.newCDPSession(page);
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const { errors, data } = await session.send('Page.getAppManifest');
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      assert.deepEqual(
        [manifest.name, manifest.short_name, manifest.display, manifest.theme_color, manifest.background_color],
        ['Wyřeno', 'Wyřeno', 'standalone', '#000000', '#000000']);
      assert.ok(manifest.description.length > 20, manifest.description);
      const head = await page.evaluate(() => ({
        description: document.querySelector('meta[name=description]')?.content,
        appleTouchIcon: document.querySelector('link[rel=apple-touch-icon]')?.getAttribute('href'),
      }));
      assert.equal(head.description, manifest.description);
      assert.equal(head.appleTouchIcon, 'apple-touch-icon.png');
    } finally {
      await context.close();
    }
  });

  // Each icon is the program's 32 x 32 icon enlarged by whole pixels and
  // centred; the maskable one and the apple-touch-icon are opaque, on black,
  // and the maskable one keeps the picture inside the circle that every
  // launcher's mask leaves (80 % of the side).
  test('the icons are the program\'s icon, enlarged, as small compressed PNGs', async () => {
    await withProgram(shared, async (page) => {
      const icons = await page.evaluate(async () => {
        const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
        const wanted = [...manifest.icons, { src: 'apple-touch-icon.png', sizes: '180x180', purpose: 'apple' }];
        async function pixels(url) {
          const response = await fetch(url);
          const bytes = await response.arrayBuffer();
          const bitmap = await createImageBitmap(new Blob([bytes]));
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          const context = canvas.getContext('2d');
          context.drawImage(bitmap, 0, 0);
          const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
          return { type: response.headers.get('Content-Type'), bytes: bytes.byteLength,
                   width: bitmap.width, height: bitmap.height, rgba: Array.from(data) };
        }
        const original = await pixels('wyreno.ico');
        const result = [];
        for (const icon of wanted) {
          result.push({ ...icon, ...await pixels(icon.src) });
        }
        return { original, icons: result };
      });
      const { original } = icons;
      assert.equal(original.width, 32);
      const originalAt = (x, y) => original.rgba.slice((y * 32 + x) * 4, (y * 32 + x) * 4 + 4);
      // purpose -> [side, scale, ground]
      const layouts = { any: [null, null, [0, 0, 0, 0]], maskable: [512, 12, [0, 0, 0, 255]], apple: [180, 5, [0, 0, 0, 255]] };
      for (const icon of icons.icons) {
        const label = `${icon.src} (${icon.purpose})`;
        const [side, scale, ground] = layouts[icon.purpose];
        assert.equal(`${icon.width}x${icon.height}`, icon.sizes, label);
        assert.equal(icon.type, 'image/png', label);
        assert.ok(icon.bytes <= 4096, `${label}: ${icon.bytes} bytes`);
        if (side) assert.equal(icon.width, side, label);
        const enlarged = scale ?? icon.width / 32;
        const margin = (icon.width - 32 * enlarged) / 2;
        const safeRadius = 0.4 * icon.width;
        let differing = 0;
        for (let y = 0; y < icon.height; ++y) {
          for (let x = 0; x < icon.width; ++x) {
            const [ox, oy] = [Math.floor((x - margin) / enlarged), Math.floor((y - margin) / enlarged)];
            const inside = x >= margin && y >= margin && ox < 32 && oy < 32;
            let want = inside ? originalAt(ox, oy) : ground;
            if (want[3] === 0) want = ground;
            const got = icon.rgba.slice((y * icon.width + x) * 4, (y * icon.width + x) * 4 + 4);
            if (got.join() !== want.join()) differing += 1;
            if (icon.purpose === 'maskable' && got.join() !== ground.join()) {
              const r = Math.hypot(x + 0.5 - icon.width / 2, y + 0.5 - icon.height / 2);
              assert.ok(r <= safeRadius, `${label}: (${x}, ${y}) outside the safe circle`);
            }
          }
        }
        assert.equal(differing, 0, `${label}: pixels unlike the program's icon`);
      }
      assert.deepEqual(icons.icons.map((icon) => icon.sizes).sort(), ['180x180', '192x192', '512x512', '512x512']);
    });
  });
});

// The page, the script and the module, with what else the browser fetches
// for a first visit (favicon, manifest, service worker), the install icons
// apart.
describe('a first visit', () => {
  test('downloads at most 45 KB with gzip -9', async () => {
    const kLimit = 45_000;
    const fetched = new Set(['sw.js']);
    await inWatchedPage(shared.browser, async (page) => {
      page.on('response', (response) => {
        fetched.add(new URL(response.url()).pathname.slice(1) || 'index.html');
      });
      await load(page, shared.site.url);
      await page.evaluate(() => navigator.serviceWorker?.ready);
    });
    const files = [...fetched].filter((name) => !name.endsWith('.png')).sort();
    const sizes = files.map((name) => gzipSync(readFileSync(path.join(siteDir, name)), { level: 9 }).length);
    const total = sizes.reduce((sum, size) => sum + size, 0);
    assert.ok(total <= kLimit, `${files.map((name, i) => `${name} ${sizes[i]}`).join(', ')}: ${total} bytes`);
    assert.ok(['index.html', 'wyreno.js'].every((name) => files.includes(name)), files.join(', '));
    // One of the two modules, the one this browser runs.
    assert.equal(files.filter((name) => /^wyreno(-simd)?\.wasm$/.test(name)).length, 1, files.join(', '));
  });
});

// ---- Offline and new builds ---------------------------------------------------

// A copy of the site (in folder, else a new one) that the test publishes
// builds into: each build marks its program script with its letter and is
// named anew, as the build names it, from the page as built and the
// worker's source.
function publishedSite(folder = mkdtempSync(path.join(tmpdir(), 'wyreno-site-'))) {
  mkdirSync(folder, { recursive: true });
  copies.push(folder);
  const builtPage = readFileSync(path.join(siteDir, 'index.html'), 'utf8');
  const builtName = /\?build=([0-9a-f]+)/.exec(builtPage)[1];
  const pageTemplate = path.join(folder, 'page-template.html');
  writeFileSync(pageTemplate, builtPage.replaceAll(builtName, '@BUILD@'));
  const script = readFileSync(path.join(siteDir, 'wyreno.js'), 'utf8');
  const kept = JSON.parse(/new Map\(Object\.entries\((\{[^)]*\})\)\)/.exec(
    readFileSync(path.join(siteDir, 'sw.js'), 'utf8'))[1]);
  const files = Object.keys(kept).filter((name) => name !== 'index.html');
  const stage = mkdtempSync(path.join(tmpdir(), 'wyreno-stage-'));
  copies.push(stage);
  cpSync(siteDir, stage, { recursive: true });

  // Builds the site with this letter in a staging folder; publish(names)
  // then copies those of its files (all by default) to the served folder.
  function build(letter) {
    writeFileSync(path.join(stage, 'wyreno.js'), `${script}\nwindow.siteBuildLetter = '${letter}';\n`);
    execFileSync('python3', [path.join(sourceDir, 'tools/stamp_site.py'), stage, pageTemplate,
      path.join(sourceDir, 'shell/web/sw.js'), ...files]);
    return {
      name: /\?build=([0-9a-f]+)/.exec(readFileSync(path.join(stage, 'index.html'), 'utf8'))[1],
      publish(names = ['wyreno.js', 'index.html', 'sw.js', ...files]) {
        for (const name of names) cpSync(path.join(stage, name), path.join(folder, name));
      },
    };
  }
  cpSync(siteDir, folder, { recursive: true });
  return { folder, build };
}

// The build the page runs, as its files came: the page's own name, the
// names its requests carried and the letter its program script set.
function runningBuild(page) {
  return page.evaluate(() => ({
    page: /\?build=([0-9a-f]+)/.exec(document.querySelector('link[rel=preload]').href)[1],
    asked: [...new Set(performance.getEntriesByType('resource')
      .map((entry) => new URL(entry.name))
      .filter((url) => /\/wyreno(-simd)?\.(js|wasm)$/.test(url.pathname))
      .map((url) => url.searchParams.get('build')))],
    letter: window.siteBuildLetter,
  }));
}

// Waits until the service worker of this build is active, or with
// 'installed' waiting, all its files kept, behind the active worker of
// another build. The active worker's build is what it serves, in a page it
// controls, for the page without a build's name.
async function waitForWorker(page, name, state = 'activated') {
  let seen = null;
  for (let tries = 0; tries < 300; ++tries) {
    seen = await page.evaluate(async ([build, wanted]) => {
      const registration = await navigator.serviceWorker.getRegistration();
      const seen = {
        installing: registration?.installing?.state, waiting: registration?.waiting?.state,
        active: registration?.active?.state, controlled: Boolean(navigator.serviceWorker.controller),
        kept: Boolean(registration) &&
          await caches.has(`wyreno${new URL(registration.scope).pathname}${build}`),
        page: location.pathname, ready: false,
      };
      if (wanted === 'installed' && seen.waiting !== 'installed') return seen;
      if (seen.active !== 'activated') return seen;
      if (!seen.controlled) return { ...seen, ready: seen.kept };
      seen.serves = /\?build=([0-9a-f]+)/.exec(await (await fetch('index.html')).text())?.[1];
      const serves = seen.serves === build;
      return { ...seen, ready: seen.kept && (wanted === 'installed' ? !serves : serves) };
    }, [name, state]);
    if (seen.ready) return;
    await new Promise((resolve) => { setTimeout(resolve, 200); });
  }
  throw new Error(`the service worker of build ${name} never became ${state}: ${JSON.stringify(seen)}`);
}

async function load(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => document.title.endsWith('%'));
}

// Publishes build A of a site copy, serves it (with these server options),
// and visits it until its service worker is active; then runs body(page,
// site, server, first) and fails on any problem the page reported.
async function afterFirstVisit(body, serverOptions = {}) {
  const site = publishedSite();
  const first = site.build('A');
  first.publish();
  const server = await serveSite(site.folder, serverOptions);
  const watched = await watchedPage(shared.browser, { viewport: { width: 240, height: 200 } });
  try {
    await load(watched.page, server.url);
    await waitForWorker(watched.page, first.name);
    await body(watched.page, site, server, first);
  } finally {
    await watched.close();
    await server.stop();
  }
  watched.check();
}

// The names of the files the site's caches hold, in its folder.
function keptFiles(page) {
  return page.evaluate(async () => {
    const names = [];
    for (const cacheName of await caches.keys()) {
      for (const request of await (await caches.open(cacheName)).keys()) {
        names.push(new URL(request.url).pathname.slice(1));
      }
    }
    return names.sort();
  });
}

describe('offline', () => {
  // Of the two modules, only the one this browser runs, which the page
  // fetched: the other would cost every visitor its download for nothing.
  test('the first visit keeps every file of the build but the module the page never asks for', async () => {
    const built = JSON.parse(/new Map\(Object\.entries\((\{[^)]*\})\)\)/.exec(
      readFileSync(path.join(siteDir, 'sw.js'), 'utf8'))[1]);
    await afterFirstVisit(async (page) => {
      const fetched = await page.evaluate(() => performance.getEntriesByType('resource')
        .map((entry) => new URL(entry.name).pathname.slice(1)));
      const modules = Object.keys(built).filter((name) => /^wyreno(-simd)?\.wasm$/.test(name));
      assert.equal(modules.length, 2, Object.keys(built).join(', '));
      const run = modules.filter((name) => fetched.includes(name));
      assert.equal(run.length, 1, `the page fetched ${fetched.join(', ')}`);
      const wanted = Object.keys(built).filter((name) => !modules.includes(name) || name === run[0]);
      assert.deepEqual(await keptFiles(page), wanted.sort());
    });
  });

  test('after the first visit the page runs without a network, and starts again without one', async () => {
    await afterFirstVisit(async (page, site, server, first) => {
      await server.stop();
      await load(page, server.url);
      assert.deepEqual(await runningBuild(page), { page: first.name, asked: [first.name], letter: 'A' });
      await page.keyboard.press('ArrowRight');
      await expectShows(page, ['ring+'], 'offline');
      await page.keyboard.press('Escape');
      await page.evaluate(() => document.getElementById('start-again').click());
      await page.waitForFunction(() => document.title.endsWith('%'));
      await expectShows(page, [], 'started again offline');
    });
  });

  // Each copy's worker keeps its own build and leaves the others' alone.
  test('copies of the site at three paths of one origin, each visited, all run without a network', async () => {
    const root = mkdtempSync(path.join(tmpdir(), 'wyreno-sites-'));
    copies.push(root);
    const sites = ['a', 'b', 'c'].map((folder) => {
      const build = publishedSite(path.join(root, folder)).build(folder.toUpperCase());
      build.publish();
      return { folder, build };
    });
    const server = await serveSite(root);
    const watched = await watchedPage(shared.browser, { viewport: { width: 240, height: 200 } });
    try {
      for (const { folder, build } of sites) {
        await load(watched.page, `${server.url}${folder}/`);
        await waitForWorker(watched.page, build.name);
      }
      await server.stop();
      for (const { folder, build } of sites) {
        await load(watched.page, `${server.url}${folder}/`);
        assert.deepEqual(await runningBuild(watched.page),
          { page: build.name, asked: [build.name], letter: folder.toUpperCase() }, `/${folder}/ offline`);
      }
    } finally {
      await watched.close();
      await server.stop();
    }
    watched.check();
  });

  // Earlier workers named a build's cache after the build alone, whatever
  // their scope: each copy's new worker drops those holding its own files.
  test('caches that earlier workers named after the build alone go, each copy dropping only its own', async () => {
    const root = mkdtempSync(path.join(tmpdir(), 'wyreno-sites-'));
    copies.push(root);
    const build = publishedSite(path.join(root, 'a')).build('A');
    build.publish();
    writeFileSync(path.join(root, 'plain.html'), '<!doctype html><link rel=icon href="data:,"><title>-</title>');
    const server = await serveSite(root);
    const watched = await watchedPage(shared.browser, { viewport: { width: 240, height: 200 } });
    try {
      await watched.page.goto(`${server.url}plain.html`);
      const earlier = { 'wyreno-0a1b': 'a/wyreno.js', 'wyreno-2c3d': 'b/wyreno.js', 'wyreno-4e5f': 'a/b/wyreno.js' };
      await watched.page.evaluate(async ([origin, files]) => {
        for (const [name, file] of Object.entries(files)) {
          await (await caches.open(name)).put(`${origin}${file}`, new Response('an earlier build'));
        }
      }, [server.url, earlier]);
      await load(watched.page, `${server.url}a/`);
      await waitForWorker(watched.page, build.name);
      const left = await watched.page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('wyreno-')));
      assert.deepEqual(left.sort(), ['wyreno-2c3d', 'wyreno-4e5f'], 'the copy at /a/ dropped only its own');
    } finally {
      await watched.close();
      await server.stop();
    }
    watched.check();
  });

  // The tests' server lets the browser keep nothing; an ordinary host lets
  // it keep each file for a while, so the new build's worker finds the old
  // page in the browser's cache and must ask the site again.
  const servers = [
    ['a server that lets nothing be kept', 'no-store'],
    ['a host that lets files be kept ten minutes', 'max-age=600'],
  ];
  for (const [host, cacheControl] of servers) {
    test(`a new build comes whole at the first or second load after it is published, never mixed, from ${host}`, async () => {
      await afterFirstVisit(async (page, site, server, first) => {
        assert.equal((await fetch(server.url)).headers.get('cache-control'), cacheControl);
        const a = { page: first.name, asked: [first.name], letter: 'A' };

        // Half published: the new page and worker, the old program script.
        // The worker finds a file that is not its build's and is not taken.
        const second = site.build('B');
        const b = { page: second.name, asked: [second.name], letter: 'B' };
        second.publish(['index.html', 'sw.js']);
        for (let visit = 0; visit < 3; ++visit) {
          await load(page, server.url);
          assert.deepEqual(await runningBuild(page), a, `half published, load ${visit + 1}`);
          await expectShows(page, [], `half published, load ${visit + 1}`);
        }

        // Wholly published. The new build's worker keeps all its files, then
        // waits while no page has all of its own: a page of the site that runs
        // no program finds it.
        second.publish();
        writeFileSync(path.join(site.folder, 'plain.html'),
          '<!doctype html><link rel=icon href="data:,"><title>-</title>');
        await page.goto(`${server.url}plain.html`);
        await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
        await waitForWorker(page, second.name, 'installed');
        await new Promise((resolve) => { setTimeout(resolve, 500); });
        await waitForWorker(page, second.name, 'installed');

        // The first load gives one build or the other, whole; a page that has
        // all its files lets the new build take over.
        await load(page, server.url);
        const firstLoad = await runningBuild(page);
        assert.ok([a, b].some((build) => JSON.stringify(build) === JSON.stringify(firstLoad)),
          `the first load after publishing: ${JSON.stringify(firstLoad)}`);
        // A page of the old build, now under the new worker, still gets its
        // own build's files.
        await waitForWorker(page, second.name);
        const oldScript = await page.evaluate(async (build) => (await fetch(`wyreno.js?build=${build}`)).text(),
          first.name);
        assert.match(oldScript, /siteBuildLetter = 'A'/);

        await load(page, server.url);
        assert.deepEqual(await runningBuild(page), b, 'the second load after publishing');
        await expectShows(page, [], 'the new build');
      }, { cacheControl });
    });
  }
});
