// Keeps the game playable offline: every file of the site is cached on the
// first visit and served from the cache after; a language's glyphs (fonts/)
// are cached the first time the page fetches them, as only the players of
// that language need them. scripts/web fills in the list
// and a version made from the files' contents, so a new build replaces the
// old cache.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'contrail-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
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
