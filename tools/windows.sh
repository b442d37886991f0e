#!/usr/bin/env bash
# Builds Brenvik for Windows with MinGW-w64 and writes dist/brenvik-<version>-windows-x64.zip:
# the three programs, the Qt DLLs and plugins beside them, Qt's Chinese translations, the
# licence texts and a read-me. Debian 12, as root: installs what it needs; Qt for Windows and
# the other libraries are cross-built from Debian's source packages once, into a cache folder
# outside the checkout (BRENVIK_CACHE_DIR, ~/.cache/brenvik by default), and rebuilt only when
# their recipe changes.
#   --test   also runs the Windows suite under Wine (tools/windows/test.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
here="$root/tools/windows"
cache="${BRENVIK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brenvik}"
build="${BRENVIK_WINDOWS_BUILD_DIR:-$root/build-windows}"

packages=(cmake ninja-build pkg-config dpkg-dev g++-mingw-w64-x86-64-posix
          gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n wine wine64 zip unzip
          xvfb xauth openbox x11-utils imagemagick fonts-wqy-microhei python3 openjdk-17-jdk-headless)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
# Debian's source packages: a deb-src twin of the machine's own list, same suites.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo_cmd tee /etc/apt/sources.list.d/brenvik-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      $sudo_cmd tee /etc/apt/sources.list.d/brenvik-deb-src.list >/dev/null
  fi
  need_update=1
fi
if ((${#missing[@]})) || [ -n "${need_update:-}" ]; then
  echo "installing: ${missing[*]:-source lists}" >&2
  $sudo_cmd apt-get update -qq
  ((${#missing[@]} == 0)) ||
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The caches, keyed by their recipes.
key() { cat "$@" | sha256sum | cut -c1-12; }
qt="$cache/qt6-mingw-$(key "$here/qt.sh" "$here/toolchain.cmake")"
deps="$cache/mingw-deps-$(key "$here/deps.sh" "$here/toolchain.cmake")"
mkdir -p "$cache"
if [ ! -f "$deps/.complete" ]; then
  echo "cross-building bzip2, libdeflate, PCRE2, libzip and GoogleTest into $deps" >&2
  bash "$here/deps.sh" "$deps"
fi
if [ ! -f "$qt/.complete" ]; then
  echo "cross-building Qt for Windows into $qt (once; about 35 minutes on two cores)" >&2
  bash "$here/qt.sh" "$qt"
fi

export BRENVIK_WINDOWS_PREFIXES="$qt;$deps"
export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig"
export PKG_CONFIG_PATH=""
# With --test, the core test suites are built for Windows too and run under Wine.
tests="${BRENVIK_WINDOWS_TESTS:-$([[ "${1:-}" == "--test" ]] && echo ON || echo OFF)}"
if [ ! -f "$build/build.ninja" ] || [ "$here/toolchain.cmake" -nt "$build/build.ninja" ] ||
   ! grep -q "^BRENVIK_BUILD_TESTS:BOOL=$tests\$" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" \
    -DCMAKE_PREFIX_PATH="$qt;$deps" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-run.sh" \
    -DBRENVIK_BUILD_TESTS="$tests" ${BRENVIK_CMAKE_ARGS:-} >&2
fi
cmake --build "$build" >&2

# The zip: what a translator unpacks and runs.
version=$(sed -n 's/^project(brenvik VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name="brenvik-$version-windows-x64"
stage="$build/dist/$name"
rm -rf "$stage"
mkdir -p "$stage"/{platforms,styles,translations,licences}
cp "$build"/src/app/brenvik.exe "$build"/src/packwindow/brenvik-pack.exe \
   "$build"/src/cli/brenvik-cli.exe "$stage/"
cp "$qt"/bin/Qt6Core.dll "$qt"/bin/Qt6Gui.dll "$qt"/bin/Qt6Widgets.dll "$stage/"
cp "$qt"/plugins/platforms/qwindows.dll "$stage/platforms/"
cp "$qt"/plugins/styles/qwindowsvistastyle.dll "$stage/styles/"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
mingw=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
cp "$mingw/libstdc++-6.dll" "$mingw/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
# Debugging symbols are no use to a translator: without them the zip is a third of the size.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
cp "$here/qt.conf" "$stage/qt.conf"
cp "$here/README-windows.txt" "$stage/使用说明.txt"
cp /usr/share/common-licenses/LGPL-3 "$stage/licences/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/licences/GPL-3.txt"
cp /usr/share/doc/qt6-base-dev/copyright "$stage/licences/Qt-copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/MinGW-GCC-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/MinGW-w64-copyright.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/zlib-copyright.txt"
cp /usr/share/doc/libbz2-1.0/copyright "$stage/licences/bzip2-copyright.txt"
cp /usr/share/doc/libdeflate0/copyright "$stage/licences/libdeflate-copyright.txt"
# Every program and library needs nothing but Windows' own DLLs and those in the zip.
python3 "$here/check_dlls.py" "$stage"
mkdir -p "$root/dist"
rm -f "$root/dist/$name.zip"
(cd "$build/dist" && zip -qr -X "$root/dist/$name.zip" "$name")
echo "wrote dist/$name.zip" >&2

if [[ "${1:-}" == "--test" ]]; then
  BRENVIK_WINDOWS_QT="$qt" bash "$here/test.sh" "$build" "$stage"
fi
