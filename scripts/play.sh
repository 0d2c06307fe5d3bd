#!/usr/bin/env bash
# Builds the game and runs it: a window when a display exists, otherwise a short headless ride.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DWHEELIE_TESTS=OFF -DWHEELIE_BENCH=OFF >/dev/null
# Quiet when the game is up to date: only the lines of an up-to-date check are dropped, so a
# real build shows its progress and a failure its errors (and stops here).
cmake --build "$root/build/release" --target wheelie 2>&1 |
  { grep -v -e "Re-checking globbed directories" -e "^ninja: no work to do" || true; }
# The riding scene unless the arguments choose another. The game runs as a process of its own
# (not exec'd), so its launch clock starts with it rather than with the build above.
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  "$root/build/release/wheelie" --scene 2 "$@"
  exit
fi
echo "No display found: riding headless with the demo input (data/rides/demo.txt)."
"$root/build/release/wheelie" --headless --scene 2 --seconds 20 \
  --input "$root/data/rides/demo.txt" --report "$root/build/release/ride.json" "$@"
