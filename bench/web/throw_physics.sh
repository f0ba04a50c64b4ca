#!/usr/bin/env bash
# A throw's physics in WebAssembly (node) against the native build: the same throws and seeds, the CPU
# seconds of each and the faces they came to rest on. Needs the release and web presets built.
set -euo pipefail
cd "$(dirname "$0")/../.."
throws=${1:-300}
for seed in 7 11 23; do
    wasm=$(node --no-experimental-fetch build/web/web/sixdice-throw-wasm.js "$throws" "$seed" | tail -1)
    native=$(build/release/src/app/tool/sixdice-tool throw --throws "$throws" --seed "$seed")
    echo "seed $seed wasm:   $wasm"
    echo "seed $seed native: $native"
done
