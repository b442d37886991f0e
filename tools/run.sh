#!/usr/bin/env bash
# Installs what is needed, builds, and starts Brenvik: the window without arguments,
# brenvik-cli with them (e.g. tools/run.sh --help).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_BUILD_DIR:-$root/build}"
bash "$root/tools/setup.sh" brenvik brenvik-pack brenvik-cli # the programs, not the tests
if (($#)); then
  exec "$build/src/cli/brenvik-cli" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display for the window: run it on a desktop, or use brenvik-cli (tools/run.sh --help)" >&2
  exit 1
fi
exec "$build/src/app/brenvik"
