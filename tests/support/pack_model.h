// The pack that a row set should give, built the slow and obvious way, and row sets to try.
#pragma once

#include "langpack/pack_reader.h"
#include "model/rows.h"

#include <cstdint>

namespace brenvik::test {

struct ExpectedPack {
  QList<PackEntry> entries; // sections in first-seen order, each section's entries likewise
  qsizetype leftOut = 0;
};

// What the writer should keep of `rows`: rows with line breaks, or a key that begins with "["
// or ";" or holds "=", left out; sections and keys merged letter case aside (first spelling and
// place kept, the later value wins).
ExpectedPack ExpectedPackOf(const TextTable &rows);

// A text of up to `maxPieces` pieces from an alphabet that makes case-only differences
// (including ß/SS, é/É), separators and line breaks common.
QString GeneratedText(std::uint64_t &state, int maxPieces);

// A generated row set of up to `maxRows` rows over a few class names.
TextTable GeneratedRows(std::uint64_t &state, int maxRows);

} // namespace brenvik::test
