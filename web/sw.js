// Keeps the game playable offline: every file of the site is cached on the
// first visit and served from the cache after; a language's glyphs (fonts/)
// are cached the first time the page fetches them, as only the players of
// that language need them. scripts/web fills in each pre-cached file's
// SHA-256 and a version made from the files' contents, so a new build
// replaces the old cache.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'contrail-' + VERSION;
// The site's root is its index page.
const kSameAs = { './': 'index.html' };

async function sha256(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The page fetched its biggest files moments ago, and the browser keeps them
// even from a host that sends `no-cache` without validators, where asking the
// host again would download them all a second time. A kept copy is taken only
// when it is this build's, byte for byte: one left from an earlier build (the
// host deployed in between) is fetched anew.
async function cacheFile(cache, name) {
  const expected = FILES[kSameAs[name] || name];
  let response = null;
  try {
    const kept = await fetch(name, { cache: 'force-cache' });
    if (kept.ok && (await sha256(kept.clone())) === expected) response = kept;
  } catch (e) {
    response = null;
  }
  if (!response) response = await fetch(name, { cache: 'reload' });
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  await cache.put(name, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((c) => Promise.all(['./', ...Object.keys(FILES)].map((name) => cacheFile(c, name))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('contrail-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== location.origin) return;
  // Headless runs fetch their scripts fresh; the page itself is found without its query.
  if (url.searchParams.get('headless') === '1' || event.request.cache === 'no-store') return;
  const kept = url.pathname.includes('/fonts/');
  event.respondWith(caches.open(CACHE).then((c) =>
    c.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request).then((response) => {
      if (kept && response.ok) c.put(event.request, response.clone());
      return response;
    }))));
});
