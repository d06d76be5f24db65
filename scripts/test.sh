#!/usr/bin/env bash
# Installs what is missing, builds the Linux, sanitizer, Windows and end-to-end targets, and runs
# every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

./scripts/setup.sh

jobs=$(nproc)
for preset in linux windows asan e2e; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
ctest --preset linux -j "$jobs" || status=1
ctest --preset windows -j "$jobs" || status=1
# The sanitizer build runs the native unit tests and the engine tests marked for it.
ctest --preset asan -j "$jobs" -L 'unit|asan' || status=1
# The program in the real engine under Xvfb, against the local ERP test server.
ctest --preset e2e || status=1
exit $status
