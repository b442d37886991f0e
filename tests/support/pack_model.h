// The pack that an entry list should give, built the slow and obvious way, and entry lists to try.
#pragma once

#include "langpack/pack_reader.h"
#include "model/rows.h"

#include <cstdint>

namespace brenvik::test {

struct ExpectedPack {
  QList<PackEntry> entries; // sections in first-seen order, each section's entries likewise
  qsizetype leftOut = 0;
};

// What the writer should keep of `rows`: entries with line breaks, or a key that begins with "["
// or ";" or holds "=", left out; sections and keys merged letter case aside (first spelling and
// place kept, the later value wins).
ExpectedPack ExpectedPackOf(const QList<PackEntry> &rows);

// A text of up to `maxPieces` pieces from an alphabet that makes case-only differences
// (including ß/SS, é/É), separators and line breaks common.
QString GeneratedText(std::uint64_t &state, int maxPieces);

// A generated entry list of up to `maxRows` entries over a few class names.
QList<PackEntry> GeneratedPackEntries(std::uint64_t &state, int maxRows);

} // namespace brenvik::test
