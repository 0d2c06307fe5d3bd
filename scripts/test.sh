#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then one under AddressSanitizer and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# Includes follow the layers and the code keeps its format (cheap, so they run before the builds).
"$root/scripts/check_layers.py"
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror)
jobs=$(nproc)

xvfb_pid=
# Each run keeps its test files in a folder of its own, so two checkouts testing at once never
# read each other's reports.
# Open to all like /tmp itself: some tests drop to an unprivileged user.
TEST_TMPDIR=$(mktemp -d -t wheelie-tests.XXXXXX)/
chmod 1777 "$TEST_TMPDIR"
export TEST_TMPDIR
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$TEST_TMPDIR"
}
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  # Rendering tests need an X server; start a private one.
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    break
  done
fi
# Software GL everywhere, so results do not depend on the machine's GPU.
export LIBGL_ALWAYS_SOFTWARE=1
# Tests pick the null or wave-file device themselves; nothing may reach a real sound card.
export ALSOFT_DRIVERS=null

launcher=()
# A compiler cache, where one is installed, makes rebuilds in a fresh checkout quick.
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

run_suite() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== optimised build =="
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWHEELIE_WERROR=ON
# The whole tree takes clang-tidy minutes; the changed files are enough per run (scripts/tidy.sh --all
# checks everything).
"$root/scripts/tidy.sh"
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
# The rasteriser draws on the calling thread here: LeakSanitizer's exit-time scan of a process
# with llvmpipe's worker threads still up now and then crashes its own tracer (signal 11) after
# every test passed. The runtime's __tls_get_addr hook also takes a dynamic TLS block that lands
# at a certain page offset for an old glibc's and hands the scan a bogus range, which crashes the
# same tracer in whichever tests the binary's layout happens to put there: it stays off.
LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DWHEELIE_SANITIZE=ON -DWHEELIE_BENCH=OFF -DWHEELIE_WERROR=ON
