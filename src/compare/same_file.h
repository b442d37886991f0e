// Byte-exact comparison of two class files.
#pragma once

#include "modbuild/build.h"

#include <cstdint>
#include <functional>

namespace brenvik {

// The block read from each file per pass when the caller passes 0: 64 MiB.
inline constexpr std::int32_t CompareBlockSize = 67108864;

// True when file `i` of `first` and file `i` of `second` are both still there as files and
// have equal sizes and equal bytes. A first file that is gone is false without looking at the
// second. Files of different sizes differ without comparing bytes, and two jar entries whose
// declared CRC-32 values differ too (unless their stored bytes are identical: then one of them is
// damaged); reading stops at the first block that differs. Every jar entry in a pair found
// different is then read to its end, so that a damaged entry fails the comparison rather than
// passing for a changed class; two entries with identical stored bytes and the same declared
// checksum are equal without inflating. Each buffer is the block size or the file size,
// whichever is smaller. A file that changes length while it is read counts as different.
// Throws as Build::open and ClassFile::read. `stopRequested`, when given, is asked before every
// block; a true answer abandons the comparison (the answer is then false). `folders`, when
// given, opens files on disk (see Build::open).
bool SameContent(const Build &first, const Build &second, qsizetype i,
                 std::int32_t blockSize = CompareBlockSize,
                 const std::function<bool()> &stopRequested = {}, FolderHandles *folders = nullptr);

// SameContent of the two files that the paths name (see Build::OpenFile); a path that names no
// file makes the pair different.
bool SameFileContent(const NativePath &first, const NativePath &second,
                     std::int32_t blockSize = CompareBlockSize,
                     const std::function<bool()> &stopRequested = {});

} // namespace brenvik
