#!/usr/bin/env bash
# Measures the program's footprint against the toolkit's floor and prints
# the table with the goals:
#
#   footprint.sh BUILD_DIR [IDLE_SECONDS]
#
# measure.sh takes the figures (about two minutes) and keeps them in
# BUILD_DIR/footprint/figures.tsv; table.sh makes the table from them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
figures=$1/footprint/figures.tsv
mkdir -p "$(dirname "$figures")"
"$here/measure.sh" "$@" >"$figures"
"$here/table.sh" "$figures"
