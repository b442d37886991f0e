#!/usr/bin/env bash
# Cross-builds, once, the libraries that the programs and tests link besides Qt, from Debian's
# own source packages, as static libraries under "$1": bzip2 and libdeflate (jars), PCRE2 and
# libzip (the tests' reference scanner and jar fixtures), GoogleTest. zlib is Debian's MinGW
# package. The cache key is this file's hash with the toolchain's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="$1"
[ -f "$prefix/.complete" ] && exit 0
work="$prefix.work"
rm -rf "$prefix" "$work"
mkdir -p "$work" "$prefix/lib" "$prefix/include"
cd "$work"
jobs=$(nproc)
cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)
log="$work/log"

# The release's own version of each source first: a security update's source may be missing
# from a mirror that has its binaries.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
source_of() { # unpacks Debian source package $1; prints its folder
  apt-get source -qq "$1/$suite" >>"$log" 2>&1 || apt-get source -qq "$1" >>"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; return 1; }
  find . -maxdepth 1 -type d -name "$1-*" | head -n 1
}
cmake_build() { # source folder, extra options...
  local src="$1"
  shift
  cmake -S "$src" -B "build-$(basename "$src")" "${cross[@]}" "$@" >>"$log" 2>&1 &&
    cmake --build "build-$(basename "$src")" --parallel "$jobs" >>"$log" 2>&1 &&
    cmake --install "build-$(basename "$src")" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
}

# bzip2 has a makefile only; the library is five C files.
src=$(source_of bzip2) || exit 1
(cd "$src" && make -s libbz2.a CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
   RANLIB=x86_64-w64-mingw32-ranlib CFLAGS="-O2 -D_FILE_OFFSET_BITS=64" >>"$log" 2>&1) ||
  { tail -n 20 "$log" >&2; exit 1; }
cp "$src/libbz2.a" "$prefix/lib/"
cp "$src/bzlib.h" "$prefix/include/"

# libdeflate 1.14 has a makefile only: the library is its lib/ and lib/x86/ C files.
src=$(source_of libdeflate) || exit 1
mkdir -p deflate-objects
for c in "$src"/lib/*.c "$src"/lib/x86/*.c; do
  x86_64-w64-mingw32-gcc-posix -O2 -I"$src" -c "$c" -o "deflate-objects/$(basename "$c" .c).o" ||
    exit 1
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libdeflate.a" deflate-objects/*.o
cp "$src/libdeflate.h" "$prefix/include/"
mkdir -p "$prefix/lib/pkgconfig"
cat >"$prefix/lib/pkgconfig/libdeflate.pc" <<PC
prefix=$prefix
Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip
Version: 1.14
Libs: -L\${prefix}/lib -ldeflate
Cflags: -I\${prefix}/include
PC
src=$(source_of pcre2) || exit 1
cmake_build "$src" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
  -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_STATIC_PIC=ON
src=$(source_of libzip) || exit 1
# With bzip2 (built above, found in the prefix), the jar fixtures hold bzip2-packed entries as on
# Linux.
BRENVIK_WINDOWS_PREFIXES="$prefix" cmake_build "$src" -DENABLE_BZIP2=ON -DENABLE_LZMA=OFF \
  -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
  -DZLIB_USE_STATIC_LIBS=ON
cmake_build /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

cd /
rm -rf "$work"
touch "$prefix/.complete"
