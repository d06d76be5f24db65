#!/usr/bin/env bash
# Installs what is missing, builds the Linux, sanitizer and Windows targets, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

./scripts/setup.sh

jobs=$(nproc)
for preset in linux windows asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
ctest --preset linux -j "$jobs" || status=1
ctest --preset windows -j "$jobs" || status=1
# The sanitizer build runs the native unit tests and the engine tests marked for it.
ctest --preset asan -j "$jobs" -L 'unit|asan' || status=1
exit $status
