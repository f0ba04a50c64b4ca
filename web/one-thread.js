// The browser build runs on one thread (no SharedArrayBuffer workers): tell the C++ library so, rather
// than the machine's core count, so no work is split for helpers that cannot run.
mergeInto(LibraryManager.library, {
    emscripten_num_logical_cores: function() {
        return 1;
    },
});
