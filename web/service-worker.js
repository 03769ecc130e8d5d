// The page's service worker: once the page has been loaded, it works without the network (a
// party hall's Wi-Fi). Every request for the page's own files and report archives goes to the
// network first, so a new version of the page is what a visit with the network gets, and each
// answer is kept; without the network the kept answer serves. The page's files are kept when
// the worker is installed; the report the page shows is kept when the page asks (its first
// fetch may come before the worker runs), and only the latest report is kept. Nothing from
// another origin passes through here.
'use strict';

var CACHE = 'tarnholm';
// What the page needs to run, and what it can do without (a host may leave the icons out).
var NEEDED_FILES = ['index.html', 'page.js', 'page.css', 'tarnholm.js', 'tarnholm.wasm'];
var OTHER_FILES = ['tarnholm.png', 'tarnholm-128.png', 'manifest.webmanifest'];
var PAGE_FILES = NEEDED_FILES.concat(OTHER_FILES);

// The page's own folder, where this script is.
var FOLDER = new URL('./', self.location.href);

// The key a request is kept under, or null for what is not kept: every visit of the page
// (whatever its query) is index.html; the page's files and archives by their address.
function keyOf(request) {
  var url = new URL(request.url);
  if (url.origin !== FOLDER.origin || url.pathname.indexOf(FOLDER.pathname) !== 0) return null;
  if (request.mode === 'navigate') return new URL('index.html', FOLDER).href;
  var name = decodeURIComponent(url.pathname.slice(FOLDER.pathname.length));
  if (PAGE_FILES.indexOf(name) >= 0 || /^[^/]+\.vsk$/i.test(name)) return url.origin + url.pathname;
  return null;
}

function isArchive(key) {
  return /\.vsk$/i.test(new URL(key).pathname);
}

// Keeps the answer under key; of the archives, only the latest the page showed stays.
function keep(key, response) {
  return caches.open(CACHE).then(function (cache) {
    return cache.put(key, response).then(function () {
      if (!isArchive(key)) return null;
      return cache.keys().then(function (requests) {
        return Promise.all(requests.filter(function (request) {
          return isArchive(request.url) && request.url !== key;
        }).map(function (request) {
          return cache.delete(request);
        }));
      });
    });
  });
}

// The keeps of answers that passed through here, by key, while they are written.
var keeping = new Map();

function keepAnswer(key, response) {
  var done = keep(key, response).finally(function () {
    if (keeping.get(key) === done) keeping.delete(key);
  });
  keeping.set(key, done);
  return done;
}

// Whether the answer under key that passed through here is kept, once its keep is done.
function keptAlready(key) {
  return Promise.resolve(keeping.get(key)).catch(function () {}).then(function () {
    return caches.match(key);
  }).then(function (kept) {
    return !!kept;
  });
}

function pageRequest(name) {
  return new Request(new URL(name, FOLDER).href, { cache: 'no-cache' });
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(NEEDED_FILES.map(pageRequest)).then(function () {
      return Promise.all(OTHER_FILES.map(function (name) {
        return cache.add(pageRequest(name)).catch(function () {});
      }));
    });
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var key = request.method === 'GET' ? keyOf(request) : null;
  if (!key) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok && response.type === 'basic') event.waitUntil(keepAnswer(key, response.clone()));
    return response;
  }, function () {
    return caches.match(key).then(function (kept) {
      return kept || Response.error();
    });
  }));
});

// The page asks for its report to be kept: {keep: address, fetchedHere}; the answer, {kept:
// address}, goes back through the port the message brought. A report the page fetched through
// here (fetchedHere) was kept as it passed, so it is fetched again only when that keep failed.
self.addEventListener('message', function (event) {
  var address = event.data && event.data.keep;
  if (typeof address !== 'string') return;
  var request = new Request(new URL(address, FOLDER).href, { cache: 'no-cache' });
  var key = keyOf(request);
  if (!key) return;
  var port = event.ports && event.ports[0];
  var already = event.data.fetchedHere ? keptAlready(key) : Promise.resolve(false);
  event.waitUntil(already.then(function (kept) {
    if (kept) return null;
    return fetch(request).then(function (response) {
      if (!response.ok) throw new Error(response.status);
      return keep(key, response);
    });
  }).then(function () {
    if (port) port.postMessage({ kept: address });
  }, function () {
    if (port) port.postMessage({ kept: null });
  }));
});
