#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Velmora.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/build.sh
ensure_packages "${VELMORA_RUN_PACKAGES[@]}"
velmora_build build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
exec build/release/velmora
