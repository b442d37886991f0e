#!/usr/bin/env bash
# Times the Windows build's brenvik-cli.exe under Wine on the bench pair: against the Linux
# build, and against the floor of Wine's own file calls (bench/windows/read_floor.cpp: listing
# both builds and reading each class file once), which no Windows program can go below there.
#
# usage: bash bench/wine.sh [--quick]   (after tools/windows.sh and bench/run.sh's data)
# environment: BRENVIK_BENCH_DATA (default /tmp/brenvik-bench), BRENVIK_RELEASE_DIR (the Linux
#              Release build, default <repo>/build-release), BRENVIK_WINDOWS_BUILD_DIR (default
#              <repo>/build-windows), WINEPREFIX (default the Windows suite's own)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${BRENVIK_BENCH_DATA:-/tmp/brenvik-bench}
linux_cli=${BRENVIK_RELEASE_DIR:-$repo/build-release}/src/cli/brenvik-cli
windows_build=${BRENVIK_WINDOWS_BUILD_DIR:-$repo/build-windows}
runs=5
[[ ${1:-} == --quick ]] && runs=2
stage=$(ls -d "$windows_build"/dist/brenvik-*-windows-x64 2>/dev/null | head -n 1)
for need in "$linux_cli" "$stage/brenvik-cli.exe" "$data/build1" "$data/build2"; do
  [[ -e $need ]] || { echo "missing: $need (run tools/windows.sh and bench/run.sh first)" >&2; exit 1; }
done
export WINEPREFIX=${WINEPREFIX:-${BRENVIK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brenvik}/wine-prefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-g++-posix -O2 -Wall -Wextra -municode -static \
  "$repo/bench/windows/read_floor.cpp" -o "$work/read_floor.exe"
# The same files through both: Wine's drive Z: is the root.
wine "$work/read_floor.exe" "Z:$data/build1" "Z:$data/build2"

cd "$data"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/times.json" \
  "$linux_cli extract build1 build2" \
  "wine $work/read_floor.exe Z:$data/build1 Z:$data/build2" \
  "wine $stage/brenvik-cli.exe extract build1 build2"
python3 - "$work/times.json" <<'PY'
import json, sys
linux, floor, wine = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
print(f"| extract under Wine vs the Linux build | {wine / linux:.1f} × ({wine:.2f} s against {linux * 1000:.0f} ms) |")
print(f"| extract under Wine vs Wine's reading floor | {wine / floor:.2f} × (floor {floor:.2f} s) |")
print(f"| Wine's reading floor vs the Linux build's whole extract | {floor / linux:.1f} × |")
PY
