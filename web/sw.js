// Keeps the game playable offline: every file of the site is cached on the
// first visit and served from the cache after. scripts/web fills in the list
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
  event.respondWith(caches.open(CACHE).then((c) =>
    c.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request))));
});
