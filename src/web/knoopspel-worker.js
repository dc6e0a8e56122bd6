// The page's service worker: it keeps the page, its manifest and its icons,
// so that after one visit the game starts without a network. The network
// comes first, so a new version is played as soon as it is on the server;
// the kept copy answers when the network does not: no network, an error
// answer, or no answer within a few seconds (a stalled connection, a
// captive portal). Only the build's own files are kept, each under its own
// name and only as itself (status 200, its type): a server's answer for the
// folder (a listing, say) or an error page is never kept.
'use strict';
const Kept = 'knoopspel';
const Types = { html: 'text/html', webmanifest: 'application/manifest+json', png: 'image/png' };
const Files = ['knoopspel.html', 'index.html', 'knoopspel.webmanifest', 'knoopspel-192.png', 'knoopspel-512.png'];
const Page = 'knoopspel.html';
const Patience = 4000;  // ms the network has to answer while a kept copy waits

// Whether `response` is the file `name` itself, fit to be kept.
function isTheFile(name, response) {
  const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
  return response.status === 200 && !response.redirected && type === Types[name.split('.').pop()];
}

async function keep(name) {
  const response = await fetch(name, { cache: 'reload' });
  if (!isTheFile(name, response)) throw new Error(`${name} is not the file`);
  await (await caches.open(Kept)).put(name, response);
}

self.addEventListener('install', (event) => {
  // index.html is kept where the server has it; the game needs the rest.
  event.waitUntil(Promise.all(Files.map((name) => keep(name).catch((problem) => {
    if (name !== 'index.html') throw problem;
  }))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// The file a request asks for, '' for a visit to the folder itself; null
// for anything else.
function askedName(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (Files.includes(name)) return name;
  return request.mode === 'navigate' && name === '' ? '' : null;
}

// The network's answer once it has come, null for none or an error answer.
// A file that comes whole is kept.
function fromNetwork(event, name) {
  return fetch(event.request).then((response) => {
    if (name !== '' && isTheFile(name, response)) {
      const copy = response.clone();
      event.waitUntil(caches.open(Kept).then((cache) => cache.put(name, copy)));
    }
    return response;
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const name = request.method === 'GET' ? askedName(request) : null;
  if (name === null) return;
  event.respondWith((async () => {
    const network = fromNetwork(event, name);
    const kept = await caches.match(name === '' ? Page : name, { cacheName: Kept });
    if (!kept) return network;
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(resolve, Patience, null); });
    const answer = await Promise.race([network.catch(() => null), late]);
    clearTimeout(timer);
    return answer && answer.ok ? answer : kept;
  })());
});
