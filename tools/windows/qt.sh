#!/usr/bin/env bash
# Builds Qt for Windows (qtbase, as DLLs) from Debian's own source package with MinGW-w64, once,
# into "$1". The cache key is this file's hash with the toolchain's, so a changed recipe rebuilds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="$1"
work="$prefix.work"
[ -f "$prefix/.complete" ] && exit 0
rm -rf "$prefix" "$work"
mkdir -p "$work"
cd "$work"
apt-get source -qq qt6-base >/dev/null
src=$(find . -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
# Without Direct2D, Qt Gui leaves its DirectWrite font database out, but the windows plugin
# still asks for it when DirectWrite 3 is there: the plugin fails to link. It falls back to
# the GDI font database then, as Qt does on systems without DirectWrite 3.
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
  "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
mkdir build
cd build
# Only what the programs and their tests use: Core, Gui, Widgets, Test, the windows, offscreen
# and minimal platform plugins, the Windows styles. Qt's own zlib, PCRE2, PNG, FreeType and
# HarfBuzz are built in, so the DLLs need nothing from outside but Windows itself.
"../$src/configure" -prefix "$prefix" -release -shared -platform linux-g++ -xplatform win32-g++ \
  -qt-host-path /usr -nomake examples -nomake tests \
  -no-dbus -no-opengl -no-feature-sql -no-feature-network -no-feature-xml \
  -no-feature-printsupport -no-feature-concurrent -no-feature-tabletevent -no-feature-vulkan \
  -no-feature-direct2d -no-libjpeg -no-zstd -no-pkg-config -no-icu \
  -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -qt-doubleconversion \
  -- -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1 ||
  { tail -n 40 "$work/configure.log" >&2; exit 1; }
cmake --build . --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log" >&2; exit 1; }
cmake --install . >/dev/null
cd /
rm -rf "$work"
touch "$prefix/.complete"
