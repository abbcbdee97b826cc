// The page's service worker: the files of this build are kept in a cache named after the build on the first
// visit and served from there, so the game starts and plays with no network at all; anything else (the
// command server's requests among them) goes to the network as it would without a worker. A new build's
// worker fills a cache of its own and waits; it takes over when a page running the old build says it has
// started from its files (so no page ever runs one build's script with another's program), and then deletes
// the caches of every build before it. The build writes BUILD and FILES (web/site.cmake).
'use strict';

const BUILD = '@QUARVEL_WEB_BUILD@';
const PREFIX = 'quarvel-';
const CACHE = PREFIX + BUILD;
// Relative to the worker, which lies beside the page; './' is the page itself.
const FILES = '@QUARVEL_WEB_FILES@'.split(' ');

const scope = new URL(self.registration.scope);
const kept = new Set(FILES.map((name) => new URL(name, scope).href));

self.addEventListener('install', (event) => {
  // Past any HTTP cache: the files of this build, not what a proxy kept of the last one.
  event.waitUntil(caches.open(CACHE).then(
      (cache) => cache.addAll(FILES.map((name) => new Request(name, {cache: 'reload'})))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'quarvel-take-over') {
    self.skipWaiting();
  }
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
      caches.keys()
          .then(
              (names) => Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE)
                                         .map((name) => caches.delete(name))))
          .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') {
    return;
  }
  const url = new URL(request.url);
  // The page's address carries its options: every address of the page is the page.
  const page = url.origin === scope.origin &&
      (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html');
  const key = request.mode === 'navigate' && page ? scope.href : url.origin + url.pathname;
  if (!kept.has(key)) {
    return;
  }
  event.respondWith(
      caches.open(CACHE).then((cache) => cache.match(key)).then((answer) => answer || fetch(request)));
});
