// The page's service worker: it keeps the page, its manifest and its icons,
// so that after one visit the game starts without a network. The network
// comes first, so a new version is played as soon as it is on the server;
// the kept copy answers when the network does not.
'use strict';
const Kept = 'knoopspel';
const Files = ['knoopspel.html', 'knoopspel.webmanifest', 'knoopspel-192.png', 'knoopspel-512.png'];
const Page = 'knoopspel.html';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Kept).then((cache) => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// The name a request is kept under: one of the files, or the page for a
// visit to the folder itself; null for anything else.
function keptName(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (Files.includes(name)) return name;
  return request.mode === 'navigate' && (name === '' || name === 'index.html') ? Page : null;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const name = request.method === 'GET' ? keptName(request) : null;
  if (name === null) return;
  event.respondWith((async () => {
    const cache = await caches.open(Kept);
    try {
      const response = await fetch(request);
      const isWhatWasAsked = name !== Page || (response.headers.get('Content-Type') || '').startsWith('text/html');
      if (response.ok && isWhatWasAsked) await cache.put(name, response.clone());
      return response;
    } catch (offline) {
      const kept = await cache.match(name);
      if (kept) return kept;
      throw offline;
    }
  })());
});
