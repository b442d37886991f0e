#!/usr/bin/env bash
# The Windows suite under Wine: the cross-built test programs through ctest (Wine as the
# emulator), the command line against the Linux build's on the same data, and both windows.
# Usage: test.sh WINDOWS_BUILD STAGE   (tools/windows.sh --test calls it)
set -euo pipefail
build="$1"
stage="$2"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-${BRENVIK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brenvik}/wine-prefix}"
if [ ! -d "$WINEPREFIX" ]; then
  echo "making the Wine prefix $WINEPREFIX" >&2
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
fi
status=0
# The test programs, where the build made them (tools/windows.sh --test).
if [ -f "$build/tests/CTestTestfile.cmake" ]; then
  (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2) || status=1
fi

linux_cli="${BRENVIK_LINUX_CLI:-$root/build/src/cli/brenvik-cli}"
if [ ! -x "$linux_cli" ]; then
  bash "$root/tools/setup.sh" >&2
fi
bash "$root/tests/windows/cli_differential_test.sh" "$linux_cli" "$stage/brenvik-cli.exe" || status=1
# The modpack commands' own scenario, its paths in Windows' form.
BRENVIK_CLI="$stage/brenvik-cli.exe" bash "$root/tests/cli/modpack_test.sh" || status=1
bash "$root/tests/windows/windows_test.sh" "$stage" ${BRENVIK_SCREENSHOTS:+"$BRENVIK_SCREENSHOTS"} || status=1
exit $status
