// Keeps the whole game in a cache of this build's own, so the page starts and plays the computer with no
// connection. The build writes its files' digest below: a new build is a new cache, the old one goes.
"use strict";

const CACHE = "sixdice-@SITE_DIGEST@";
const FILES = ["./", "index.html", "sixdice-page.js", "sixdice.js", "sixdice.wasm", "sixdice.data",
               "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
    event.waitUntil(
        caches.open(CACHE)
            .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" }))))
            .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(
        caches.keys()
            .then((names) => Promise.all(names.filter((name) => name.startsWith("sixdice-") && name !== CACHE)
                                              .map((name) => caches.delete(name))))
            .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) {
        return;
    }
    // Test arguments ride in the query; the files are the same.
    event.respondWith(
        caches.open(CACHE)
            .then((cache) => cache.match(request, { ignoreSearch: true }))
            .then((cached) => cached || fetch(request)));
});
