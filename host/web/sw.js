// The page's service worker: it keeps a copy of every file of the page, both programs among
// them (the one that shows scripts, for ?play=, too), so that after the first visit the page
// loads with no network, and can be installed as an app. The network comes first while there is
// one, so that a rebuilt page is picked up on the next load; the copy answers when there is
// none. URL parameters (?scale=, ?clock=) do not make another page.
'use strict';

const kCache = 'desk16-page';
const kFiles = ['./', 'index.html', 'page.js', 'capture.js', 'desk16.js', 'desk16.wasm',
                'desk16-play.js', 'desk16-play.wasm', 'manifest.webmanifest', 'icon-192.png',
                'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
                    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(new URL(request.url).pathname, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(new URL(request.url).pathname);
      if (kept) return kept;
      throw error;
    }
  })());
});
