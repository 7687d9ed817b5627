// Keeps Way Fable on the phone after the first visit, so that it starts with no network.
// All files of one build live in one cache named after the build's version; the build
// substitutes the version, so a new build is a new worker script, which the browser
// installs on the next visit in place of the kept one.
//
// The app shell is kept at install. The stories' narration, sentence and model files are
// not: each is kept when the page fetches it (a story the traveller opened is told without
// network afterwards), and the page stores a city's stories here itself when the traveller
// keeps them for offline, asking this worker for the cache's name. An earlier build's
// cache goes at activation, stories and all; the page keeps the chosen cities again on
// its next start, fetching their files afresh.
'use strict';

const VERSION = '__WF_VERSION__';
const PREFIX = 'wayfable-';
const CACHE = PREFIX + VERSION;

// The app shell and its content: everything the page loads before a story opens, and the
// list of the stories' files.
const FILES = [
  'index.html',
  'loader.js',
  'wayfable.js',
  'wayfable.wasm',
  'wayfable.data',
  'manifest.webmanifest',
  'icons/icon-192.png',
  'icons/icon-512.png',
  'icons/maskable-512.png',
  'icons/apple-touch-icon.png',
  'story-files.json',
];

const scope = new URL(self.registration.scope);
const indexUrl = new URL('index.html', scope).href;
const ownUrls = new Set(FILES.map((file) => new URL(file, scope).href));
// A story file's address, as the build names them (story-files.json).
const contentBase = new URL('content/', scope).href;
const STORY_FILE = /^(Narration|SubsLib|Models)\/[A-Za-z0-9_.-]{1,128}$/;

function isStoryFile(href) {
  if (!href.startsWith(contentBase)) return false;
  const path = href.slice(contentBase.length);
  return STORY_FILE.test(path) && !path.includes('..');
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      // "no-cache" revalidates with the server: a file that the HTTP cache still holds
      // from the previous build is never kept under this build's name. addAll keeps all
      // or nothing, so a broken download leaves the previous version in place.
      await cache.addAll(FILES.map((file) => new Request(new URL(file, scope), { cache: 'no-cache' })));
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE).map((name) => caches.delete(name)));
      await self.clients.claim();
    })(),
  );
});

// The page asks where the stories it keeps go.
self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'wayfable-cache-name' && event.ports[0]) {
    event.ports[0].postMessage({ cache: CACHE });
  }
});

// A story file from the network, kept for next time when it came whole. The copy is put
// while the page reads the response.
async function fetchAndKeep(event, href) {
  const response = await fetch(event.request);
  if (response.status === 200 && response.type === 'basic') {
    const copy = response.clone();
    event.waitUntil(
      caches
        .open(CACHE)
        .then((cache) => cache.put(href, copy))
        .catch(() => {}),
    );
  }
  return response;
}

// The app's own files and the stories' files come from the cache first; the query of a
// page address (?step=manual, ?ar=...) selects behaviour, not a different file. Anything
// else goes to the network untouched.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const isPage = request.mode === 'navigate' && (url.href === scope.href || url.href === indexUrl);
  const story = !isPage && isStoryFile(url.href) && !request.headers.has('range');
  if (!isPage && !story && !ownUrls.has(url.href)) return;
  event.respondWith(
    (async () => {
      const kept = await caches.match(isPage ? indexUrl : url.href, { cacheName: CACHE });
      if (kept) return kept;
      return story ? fetchAndKeep(event, url.href) : fetch(request);
    })(),
  );
});
