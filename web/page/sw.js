// Keeps Way Fable on the phone after the first visit, so that it starts and tells its
// stories with no network. All files of one build live in one cache named after the
// build's version; the build substitutes the version, so a new build is a new worker
// script, which the browser installs on the next visit in place of the kept one.
'use strict';

const VERSION = '__WF_VERSION__';
const PREFIX = 'wayfable-';
const CACHE = PREFIX + VERSION;

// The app shell and its content: everything the page loads, and the stories' narration
// and sentence files, which the page fetches when a story opens (the build fills in their
// list), so that every story is told without network after the first visit.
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
  '__WF_STORY_FILES__',
];

const scope = new URL(self.registration.scope);
const indexUrl = new URL('index.html', scope).href;
const ownUrls = new Set(FILES.map((file) => new URL(file, scope).href));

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

// The app's own files come from the cache first; the query of a page address
// (?step=manual, ?ar=...) selects behaviour, not a different file. Anything else goes
// to the network untouched.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const isPage = request.mode === 'navigate' && (url.href === scope.href || url.href === indexUrl);
  if (!isPage && !ownUrls.has(url.href)) return;
  event.respondWith(
    (async () => {
      const kept = await caches.match(isPage ? indexUrl : url.href, { cacheName: CACHE });
      return kept || fetch(request);
    })(),
  );
});
