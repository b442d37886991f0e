// The search for a likely new wording: of the texts of a class file, the one most like a key.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace brenvik {

struct NearMatch {
  int distance = 0;        // Levenshtein distance over UTF-16 units
  qsizetype candidate = 0; // the candidate's place in the list given
};

// Texts (folded already) indexed by length and letter counts, so that a key is compared with
// the few that can be near it rather than with all of them.
class WordingIndex {
public:
  explicit WordingIndex(std::vector<QString> folded);

  // The candidate most like `key` (folded): the fewest edits, at most a third of the longer
  // text's length and less than the whole shorter one; the first of equals wins. A candidate
  // equal to the key is passed over.
  std::optional<NearMatch> nearest(QStringView key) const;

  // UTF-16 units counted in 64 classes, each count stopping at 255.
  using Counts = std::array<std::uint8_t, 64>;

private:
  std::vector<QString> texts_;         // in the order given
  std::vector<std::uint32_t> order_;   // text numbers by length, then number
  std::vector<std::uint32_t> place_;   // by text number: its place in order_
  std::vector<qsizetype> lengths_;     // by place: the text's length, ascending
  std::vector<Counts> counts_;         // by place: the text's units counted
  std::vector<Counts> pairs_;          // by place: the text's pairs of units counted
  std::vector<QString> reversed_;      // by text number: its units in reverse order
  std::vector<std::uint32_t> byStart_; // text numbers in the order of the texts
  std::vector<std::uint32_t> byEnd_;   // text numbers in the order of the reversed texts
};

} // namespace brenvik
