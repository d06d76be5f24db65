#!/usr/bin/env bash
# Installs what is missing, builds the Linux, sanitizer, Windows and end-to-end targets, and runs
# every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

./scripts/setup.sh

jobs=$(nproc)
# The product build of Linux: the program only. Its code is tested through the e2e build, which
# is the same code with the test server's address compiled in, so nothing is compiled twice.
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target corvanta-erp
for preset in e2e windows asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
# The release packages themselves, from the builds above.
./scripts/package.sh >/dev/null || status=1
# Each Wine test boots a prefix of its own; more than eight booting at once has made Wine itself
# fail (wineboot ending with 1, a program not started) on a machine of many cores.
wine_jobs=$((jobs < 8 ? jobs : 8))
ctest --preset windows -j "$wine_jobs" || status=1
# The sanitizer build runs the native unit tests and the engine tests marked for it.
ctest --preset asan -j "$jobs" -L 'unit|asan' || status=1
# Every native test, and the program in the real engine under Xvfb against the local ERP test
# server (each suite with a display and, where the machine allows, a loopback of its own).
ctest --preset e2e -j "$jobs" || status=1
# Every fuzz target (clang, libFuzzer, ASan + UBSan) for 20 s on its committed seeds; the long
# run is scripts/fuzz.sh.
./scripts/fuzz.sh --time 20 --jobs "$jobs" --fresh || status=1
exit $status
