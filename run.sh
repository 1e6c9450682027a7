#!/usr/bin/env bash
# Installs what building and running Velmora needs and is missing, builds a
# Release build of the program alone and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/build.sh
ensure_packages "${VELMORA_RUN_PACKAGES[@]}"
velmora_build build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
echo "starting velmora"
exec build/release/velmora
