// Byte-exact comparison of two files.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <functional>

namespace brenvik {

// The block read from each file per pass when the caller passes 0: 64 MiB.
inline constexpr std::int32_t CompareBlockSize = 67108864;

// True when both paths name existing files (not folders) of equal size and equal bytes.
// A missing first path is false without looking at the second. Files of different sizes are
// settled without reading; reading stops at the first block that differs. Each buffer is the
// block size or the file size, whichever is smaller. A file that changes length while it is
// read counts as different. Throws OpenError for a file that exists but cannot be opened and
// Error(kStreamReadError) for a read that fails. `stopRequested`, when given, is asked before
// every block; a true answer abandons the comparison (the answer is then false). `folders`,
// when given, opens the files and finds the jars (a run passes one, as it opens many files of a
// few folders or jars).
bool SameFileContent(const NativePath &first, const NativePath &second,
                     std::int32_t blockSize = CompareBlockSize,
                     const std::function<bool()> &stopRequested = {},
                     FolderHandles *folders = nullptr);

} // namespace brenvik
