#!/usr/bin/env bash
# Installs what is missing, builds the Linux client and starts it. Without a display it runs
# under Xvfb and saves a screenshot of the window once the first page has loaded.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Only what the client needs: no test tools, no Windows toolchain, no tests compiled.
./scripts/setup.sh --run
cmake --preset linux -DCORVANTA_TESTS=OFF >/dev/null
cmake --build --preset linux -j "$(nproc)" --target corvanta-erp
program="$root/build/linux/desktop/src/corvanta-erp"

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi

shot="$root/build/screenshot.png"
echo "No display: running the client under Xvfb; a screenshot goes to $shot"
exec python3 "$root/scripts/headless_run.py" "$program" "$shot"
