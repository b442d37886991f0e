#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, as ctest and the test scripts do: its own
# Wine prefix in the cache, the MinGW runtime and Qt's DLLs and plugins found, no Wine chatter.
set -euo pipefail
cache="${BRENVIK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brenvik}"
export WINEPREFIX="${WINEPREFIX:-$cache/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
qt="${BRENVIK_WINDOWS_QT:-$(ls -d "$cache"/qt6-mingw-* 2>/dev/null | grep -v '\.work$' | head -n 1)}"
mingw=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
# Wine's drive Z: is the root of the Unix file system.
export WINEPATH="Z:$mingw;Z:/usr/x86_64-w64-mingw32/lib;Z:$qt/bin"
export QT_PLUGIN_PATH="Z:$qt/plugins"
# Wine keeps the QT_ variables of Linux from Windows programs, and hands them a WINEQT_ variable
# as QT_: so the platform, plugins and fonts chosen here (and ctest's) reach the program.
while IFS= read -r name; do
  export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_')
exec wine "$@"
