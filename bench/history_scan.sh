#!/usr/bin/env bash
# The history scan over 1,000 and 10,000 files, beside a plain walk of the same
# tree. Usage: bench/history_scan.sh [runs]   (build first: scripts/test or cmake --build build)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec "$ROOT/build/bin/bench_history_scan" "${1:-7}"
