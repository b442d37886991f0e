// Numbers for texts, hashed cheaply, for the lookups that every entry of a pack and every class
// file of a build goes through.
#pragma once

#include "platform/number_table.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace brenvik {

// Gives each distinct (tag, text) pair a number, 0, 1, 2, … in the order of first addition. The
// tag keeps texts of different groups apart (a section's number for its keys), so one table
// serves them all. Texts are compared as they are: fold them first to set letter case aside.
class TextIndex {
public:
  // The pair's number; a pair not yet known gets the next one.
  qsizetype findOrAdd(const QString &text, std::uint32_t tag = 0);
  // The pair's number, or -1 when it was never added.
  qsizetype find(QStringView text, std::uint32_t tag = 0) const;
  bool contains(QStringView text, std::uint32_t tag = 0) const { return find(text, tag) >= 0; }
  // Forgets every pair; the table keeps its room, unless it grew large, for the next use.
  void clear();
  // The number of distinct pairs.
  qsizetype size() const { return static_cast<qsizetype>(texts_.size()); }
  // The text of pair `number`.
  const QString &text(qsizetype number) const { return texts_[static_cast<size_t>(number)]; }

  // A hash of the pair, the same for equal pairs.
  static std::uint64_t Hash(QStringView text, std::uint32_t tag);

private:
  NumberTable table_;
  std::vector<QString> texts_;
  std::vector<std::uint32_t> tags_; // parallel to texts_
};

} // namespace brenvik
