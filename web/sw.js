// The offline copy of the game. scripts/web-build fills in the build's version and its core files.
// Everything is served from the cache first; what is not precached (a language's speech clips)
// is kept once it has been fetched, or when the page asks for it to be kept.
"use strict";
const CACHE = "tumbledew-@VERSION@";
const CORE = @CORE@;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(CORE)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("tumbledew-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("message", (event) => {
  const data = event.data || {};
  if (data.type !== "keep" || !Array.isArray(data.urls)) return;
  event.waitUntil(caches.open(CACHE).then((cache) =>
    Promise.all(data.urls.map((url) => cache.match(url).then((hit) => hit || cache.add(url))))));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  // The page itself, whatever its query (?lang=de), is the one index.html.
  const key = request.mode === "navigate" ? new URL("index.html", self.registration.scope).href : request;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(key, { ignoreSearch: request.mode === "navigate" }).then((hit) => hit || fetch(request).then((response) => {
      if (response.ok && response.type === "basic") cache.put(request, response.clone());
      return response;
    }))));
});
