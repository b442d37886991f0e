// A reader of the TOML that mod metadata files are written in: tables, arrays of tables, and
// string, number, boolean, array and inline-table values.
#pragma once

#include "platform/error.h"

#include <QByteArrayView>
#include <QCborMap>
#include <optional>

namespace brenvik {

// The document `text` (UTF-8, a byte-order mark allowed) as a tree: tables as QCborMap in the
// order of their keys, arrays as QCborArray, integers as integers, floats as doubles. Nothing,
// with `error` set to what is wrong (a Toml* kind, its line first), for a document that is no
// valid TOML or uses what metadata files never do (dates and times are not read).
std::optional<QCborMap> ReadToml(QByteArrayView text, ErrorCase *error);

} // namespace brenvik
