// Keeps this build's files for offline play. Every file but the page, the manifest and this
// worker carries its content hash in its name, so a cache of one build never mixes with
// another; a new build installs beside the old one and takes over on the next start.
var VERSION = '@version@';
var CACHE = 'swish-' + VERSION;
var FILES = @precache@;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Hashed files may come from the HTTP cache (the page has just fetched them); the page and
    // the manifest fresh, not a copy the HTTP cache may still hold of another build.
    return cache.addAll(FILES.map(function (f) {
      return /\.[0-9a-f]{10}\.[a-z]+$/.test(f) ? f : new Request(f, { cache: 'reload' });
    }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('swish-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var req = event.request, url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page under any query string (the game's options) is the one page.
  var page = req.mode === 'navigate' && /\/(index\.html)?$/.test(url.pathname);
  var key = page ? new Request('./') : req;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key, { ignoreSearch: page }).then(function (hit) {
      return hit || fetch(req);
    });
  }));
});
