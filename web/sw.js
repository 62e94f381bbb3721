// The game's service worker: it keeps the site's files in a cache of this build's own, so the
// game starts and plays with no network after one visit. web/finish_site.py stamps the version
// (made from the files themselves) and the list of files.
//
// A new build is a new worker: it fills its cache while the old game plays on, takes over at
// once and deletes the old cache; the page then says that an update is ready (the running game
// keeps what it loaded, the next start gets the new one).
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `whirlboom-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's HTTP cache: the files of this build, not whatever it kept.
    await cache.addAll(FILES.map((name) => new Request(name, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('whirlboom-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The page's address carries the game's options (?scene=Game&bot): every address of the
  // page is the one page.
  const page = request.mode === 'navigate';
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(page ? 'index.html' : request, { ignoreSearch: true });
    if (kept) return kept;
    return fetch(request);
  })());
});
