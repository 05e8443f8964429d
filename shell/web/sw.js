// The site's service worker: it keeps every file of one build in a cache
// named after that build, so that the page runs offline after the first
// visit, and it takes a new build only once all of that build's files have
// arrived intact. The build writes this file with its name and the files'
// SHA-256 in place of the two marks below, so every new build is a new
// worker, which the browser finds when it next loads the page.
'use strict';

const kBuild = '@BUILD@';
const kFiles = new Map(Object.entries(@FILES@));  // file -> SHA-256 in hex
// Copies of the site at several paths of one origin share its caches:
// each names its builds' caches after its own scope, and touches no others.
const kCachePrefix = `wyreno${new URL(self.registration.scope).pathname}`;
const kCache = kCachePrefix + kBuild;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// A file's bytes, if they are the ones this build names: from the browser's
// cache where it holds them (the page has just downloaded them, asking as
// here), else asked of the site again.
async function fileOfBuild(name, digest) {
  const url = name === 'index.html' ? './' : `${name}?build=${kBuild}`;
  for (const cache of ['default', 'no-cache']) {
    const response = await fetch(url, { cache });
    if (!response.ok) {
      throw new Error(`${name}: HTTP ${response.status}`);
    }
    const body = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) === digest) {
      return new Response(body, { headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
    }
  }
  throw new Error(`${name} is not the file of build ${kBuild}`);
}

// The program comes as two modules; the page asks for the SIMD one where
// the browser validates this tiny module of SIMD instructions, the same test
// as the page's, so the module the page never asks for is not downloaded.
const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
const kModuleNotAskedFor = typeof WebAssembly === 'object' && WebAssembly.validate(kSimdProbe)
  ? 'wyreno.wasm' : 'wyreno-simd.wasm';

// Keeps every file of this build, or none: a site caught half-way through
// an upload fails the install, and the browser tries again at a later visit.
async function keepBuild() {
  const files = [];
  for (const [name, digest] of kFiles) {
    if (name === kModuleNotAskedFor) continue;
    files.push([name, await fileOfBuild(name, digest)]);
  }
  const cache = await caches.open(kCache);
  try {
    await Promise.all(files.map(([name, response]) => cache.put(name, response)));
  } catch (error) {
    await caches.delete(kCache);  // no half-kept build
    throw error;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepBuild());
});

// A new build takes over from the worker before it when a page that has all
// its files asks, not while a page may still be loading from that worker: a
// browser may stop the old worker at once, and the requests it had not yet
// answered then go to the site, which already holds the new build's files.
// Every later request names its page's build (below), so a page of the old
// build still gets its own files from the new worker.
self.addEventListener('message', (event) => {
  if (event.data === 'take') {
    self.skipWaiting();
  }
});

// Earlier workers named a build's cache "wyreno-<build>" whatever their
// scope. No page asks for those any more; a cache whose files are this
// copy's own (not a deeper copy's) goes, the other copies' stay theirs.
async function isUnscopedCacheOfThisCopy(name) {
  if (!/^wyreno-[0-9a-f]+$/.test(name)) return false;
  const scope = self.registration.scope;
  const requests = await (await caches.open(name)).keys();
  return requests.length > 0 && requests.every((request) =>
    request.url.startsWith(scope) && !request.url.slice(scope.length).includes('/'));
}

// Keeps this build and the one before it, which pages still open may be
// loading from; drops older builds of this scope. Caches list in the order
// they were made.
async function dropOldBuilds() {
  const names = await caches.keys();
  const builds = names.filter((name) => name.startsWith(kCachePrefix) &&
                                        /^[0-9a-f]+$/.test(name.slice(kCachePrefix.length)));
  const previous = builds[builds.indexOf(kCache) - 1];
  const unscoped = [];
  for (const name of names) {
    if (await isUnscopedCacheOfThisCopy(name)) unscoped.push(name);
  }
  await Promise.all([...builds.filter((name) => name !== kCache && name !== previous), ...unscoped]
    .map((name) => caches.delete(name)));
}

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOldBuilds());
});

// A build's file from that build's cache; the network where none is kept.
async function answer(build, name, request) {
  const cacheName = kCachePrefix + build;
  if (await caches.has(cacheName)) {
    const kept = await (await caches.open(cacheName)).match(name);
    if (kept) {
      return kept;
    }
  }
  return fetch(request);
}

// The page comes from this worker's build; the files it asks for carry its
// build as "?build=" and come from that build's cache. Anything else goes to
// the network as without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  let name = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' && name === '') {
    name = 'index.html';
  }
  if (!kFiles.has(name)) {
    return;
  }
  const asked = url.searchParams.get('build');
  const build = request.mode !== 'navigate' && /^[0-9a-f]+$/.test(asked || '') ? asked : kBuild;
  event.respondWith(answer(build, name, request));
});
