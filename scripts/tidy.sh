#!/usr/bin/env bash
# Runs clang-tidy on the game's sources: those changed since BASE (default: the last commit, and
# whatever is not committed yet), or every one with --all. Needs a build's compile_commands.json.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WHEELIE_TIDY_BUILD:-$root/build/test}
cd "$root"
if [[ ${1:-} == --all ]]; then
  mapfile -t files < <(git ls-files '*.cpp')
else
  base=${1:-HEAD~1}
  git rev-parse -q --verify "$base^{commit}" >/dev/null || base=$(git rev-list --max-parents=0 HEAD)
  mapfile -t files < <( (git diff --name-only "$base" -- '*.cpp'; git ls-files --others --exclude-standard '*.cpp') | sort -u)
fi
# Headers are checked through the sources that include them; tests and benchmarks are left out.
patterns=()
for f in "${files[@]}"; do
  [[ $f == tests/* || $f == bench/* || ! -f $f ]] && continue
  patterns+=("^$root/${f//./\\.}\$")
done
((${#patterns[@]})) || { echo "clang-tidy: nothing to check"; exit 0; }
echo "clang-tidy: ${#patterns[@]} files"
# The build's flags are GCC's; clang does not know some of them (-Wno-restrict).
run-clang-tidy -quiet -p "$build" -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option "${patterns[@]}" \
  >"$build/tidy.log" 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E '(warning|error):' | sed "s|^$root/||" | sort -u
  exit 1
}
