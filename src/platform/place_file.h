// Writing a whole file in one step: readers see the earlier file or the new one, never a part.
#pragma once

#include "platform/files.h"

namespace brenvik {

enum class PlaceOutcome { Written, Exists };

// Writes `content` whole to a new hidden file beside `path`, flushes it to the disk and moves it
// to `path` in one step. With `replace`, an earlier file is replaced and keeps what the system
// lets us keep of it (permissions, owner, attributes); a read-only one is refused. Without it,
// an existing entry at `path` is left alone and the result is Exists, with no moment in which
// another writer's file could be overwritten. A link at `path` has its target written, never
// the link itself. Throws Error("Unable to write to <path>\n<the system's reason>"), with no
// temporary file left.
PlaceOutcome PlaceFile(const NativePath &path, const QByteArray &content, bool replace);

} // namespace brenvik
