// Starts the game in the page: checks the browser can run it, keeps the data folder in IndexedDB, claims
// it for this tab, and wakes the sound on the first touch.
"use strict";

(function () {
    const DATA_DIR = "/data";
    const canvas = document.getElementById("canvas");
    const loading = document.getElementById("loading");

    function showUnsupported(reason) {
        canvas.style.display = "none";
        loading.style.display = "none";
        document.getElementById("unsupported-reason").textContent = reason;
        document.getElementById("unsupported").style.display = "block";
        console.error("sixdice-page: unsupported: " + reason);
    }

    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
        showUnsupported("It has no WebAssembly, which the game is built as.");
        return;
    }
    if (!document.createElement("canvas").getContext("webgl2")) {
        showUnsupported("It offers no WebGL 2 (or it is turned off), which draws the table and the dice.");
        return;
    }

    // Nothing in the page scrolls or zooms: every touch belongs to the game.
    const stop = (event) => event.preventDefault();
    document.addEventListener("touchmove", stop, { passive: false });
    document.addEventListener("gesturestart", stop, { passive: false });
    document.addEventListener("dblclick", stop, { passive: false });

    // Browsers start sound only from a user's gesture: SDL's audio context is resumed on the first one.
    function resumeSound() {
        const context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
        if (context && context.state === "suspended") {
            context.resume();
        }
    }
    for (const type of ["pointerdown", "touchend", "keydown"]) {
        window.addEventListener(type, resumeSound, { capture: true });
    }

    // Extra game arguments for tests, e.g. ?arg=--report-dice.
    const args = ["--data-dir", DATA_DIR];
    for (const arg of new URLSearchParams(location.search).getAll("arg")) {
        args.push(arg);
    }

    // One tab owns the saved data. A second one plays, says so, and never writes IndexedDB, so it
    // cannot overwrite what the first one keeps.
    let ownsData = true;
    const claim = navigator.locks
        ? new Promise((resolve) => {
              navigator.locks.request("sixdice-data", { ifAvailable: true }, (lock) => {
                  resolve(lock !== null);
                  return lock !== null ? new Promise(() => {}) : undefined;
              });
          })
        : Promise.resolve(true);

    // IndexedDB holds the data folder. The game writes each file whole under a new name and renames it
    // over the old one; each sync below is one IndexedDB transaction, which the browser commits whole or
    // not at all, so a tab closed mid-save keeps the last saved state.
    let syncing = false;
    let dirty = false;
    function persist() {
        if (!ownsData || !dirty) {
            return;
        }
        if (syncing) {
            return;
        }
        dirty = false;
        syncing = true;
        FS.syncfs(false, (error) => {
            syncing = false;
            if (error) {
                console.error("sixdice-page: saving to IndexedDB failed: " + error);
                dirty = true;
            }
            if (dirty) {
                setTimeout(persist, 0);
            }
        });
    }
    function watchDataFolder() {
        const touches = (path) => typeof path === "string" && path.startsWith(DATA_DIR + "/");
        const markDirty = () => {
            if (!dirty) {
                dirty = true;
                setTimeout(persist, 0);
            }
        };
        for (const name of ["rename", "unlink", "rmdir"]) {
            const original = FS[name];
            FS[name] = function (path, ...rest) {
                const result = original.call(FS, path, ...rest);
                if (touches(path)) {
                    markDirty();
                }
                return result;
            };
        }
        const close = FS.close;
        FS.close = function (stream) {
            const wrote = stream && touches(stream.path) && (stream.flags & 3) !== 0;
            const result = close.call(FS, stream);
            if (wrote) {
                markDirty();
            }
            return result;
        };
        document.addEventListener("visibilitychange", () => {
            if (document.visibilityState === "hidden") {
                persist();
            }
        });
    }

    // For tests and for a page that wants to know: whether a save has yet to reach IndexedDB.
    window.sixdiceStorage = { pending: () => ownsData && (dirty || syncing) };

    window.Module = {
        canvas: canvas,
        arguments: args,
        print: (text) => {
            // Milliseconds from navigation to the first drawn frame, for bench/web.
            if (window.sixdiceFirstFrameMs === undefined && text.includes("first frame shown")) {
                window.sixdiceFirstFrameMs = performance.now();
            }
            console.log(text);
        },
        printErr: (text) => {
            if (window.sixdiceFirstFrameMs === undefined && text.includes("first frame shown")) {
                window.sixdiceFirstFrameMs = performance.now();
            }
            console.warn(text);
        },
        preRun: [
            () => {
                Module.addRunDependency("sixdice-data");
                FS.mkdir(DATA_DIR);
                FS.mount(FS.filesystems.IDBFS, {}, DATA_DIR);
                claim.then((owner) => {
                    ownsData = owner;
                    if (!owner) {
                        document.getElementById("second-tab").style.display = "block";
                        console.warn("sixdice-page: another tab holds the saved data; this one keeps nothing");
                    }
                    FS.syncfs(true, (error) => {
                        if (error) {
                            console.error("sixdice-page: reading IndexedDB failed: " + error);
                        }
                        watchDataFolder();
                        Module.removeRunDependency("sixdice-data");
                    });
                });
            },
        ],
        onRuntimeInitialized: () => {
            loading.style.display = "none";
        },
        onAbort: (what) => {
            loading.textContent = "Six Dice stopped: " + what;
            loading.style.display = "block";
        },
    };

    if ("serviceWorker" in navigator && location.protocol !== "file:") {
        navigator.serviceWorker.register("service-worker.js").catch((error) => {
            console.warn("sixdice-page: no offline copy: " + error);
        });
    }

    const script = document.createElement("script");
    script.src = "sixdice.js";
    script.onerror = () => showUnsupported("The game's files did not load; check the connection and reload.");
    document.body.appendChild(script);
})();
