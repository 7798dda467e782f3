// The game's service worker: keeps the page's files so that the game starts with no network
// and can live on a phone's home screen. tools/web.sh fills in the build's digest and its files;
// a new build is a new sw.js, whose cache replaces the old one once it has every file.
'use strict';

var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'driftwood-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // The files of this build, checked with the server: a file the page has just downloaded
    // comes from the browser's HTTP cache once the server says it is unchanged (a few hundred
    // bytes, not the file again); a file of an older build is fetched afresh.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf('driftwood-') === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page's files from the cache (the page itself whatever its address parameters), anything
// else from the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  var page = request.mode === 'navigate' || /\/(index\.html)?$/.test(url.pathname);
  var key = page ? new URL('index.html', self.registration.scope).href : request;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key, { ignoreSearch: page }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
