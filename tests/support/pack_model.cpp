// The reference pack model and the row-set generator of the pack tests.
#include "support/pack_model.h"

#include <algorithm>
#include <iterator>

namespace brenvik::test {
namespace {

// Works out by plain linear searches which entries a pack should hold, and makes random rows to
// feed it. ExpectedPackOf filters each row, finds or adds its section, then finds or adds its key
// there, and at the end flattens the sections into one list. The generators draw from a state that
// the caller owns and Next advances, so the same starting state gives the same rows again.
bool SameIgnoringCase(const QString &a, const QString &b) {
  return a.toCaseFolded() == b.toCaseFolded();
}

bool Breaks(const QString &s) { return s.contains(u'\r') || s.contains(u'\n'); }

std::uint64_t Next(std::uint64_t &state) { // splitmix64
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

} // namespace

ExpectedPack ExpectedPackOf(const QList<PackEntry> &rows) {
  struct Section {
    QString name;
    QList<PackEntry> entries;
  };
  QList<Section> sections;
  ExpectedPack expected;
  for (const PackEntry &row : rows) {
    // A key that begins with U+FEFF is left out as well. Empty sections, keys and values pass, and
    // "=" counts only in the key.
    if (Breaks(row.section) || Breaks(row.key) || Breaks(row.value) || row.key.startsWith(u'[') ||
        row.key.startsWith(u';') || row.key.startsWith(QChar::ByteOrderMark) ||
        row.key.contains(u'=')) {
      ++expected.leftOut;
      continue;
    }
    auto section = std::find_if(sections.begin(), sections.end(), [&](const Section &s) {
      return SameIgnoringCase(s.name, row.section);
    });
    // Only a row that passed the filter gets here, so no section is ever empty. The insert may
    // move the list's storage, so its returned iterator replaces the old one.
    if (section == sections.end())
      section = sections.insert(sections.end(), {row.section, {}});
    auto entry = std::find_if(section->entries.begin(), section->entries.end(),
                              [&](const PackEntry &e) { return SameIgnoringCase(e.key, row.key); });
    // A new entry takes the section's first spelling, not the row's: {A.class, x, 1} then
    // {a.CLASS, X, 2} leaves the single entry {A.class, x, 2}.
    if (entry == section->entries.end())
      section->entries.append({section->name, row.key, row.value});
    else
      entry->value = row.value;
  }
  for (const Section &section : sections)
    expected.entries.append(section.entries);
  return expected;
}

QString GeneratedText(std::uint64_t &state, int maxPieces) {
  static const char16_t *const pieces[] = {u"a",  u"A",          u"b",  u"B",  u"=",  u"[",  u"]",
                                           u";",  u" ",          u"\t", u"\r", u"\n", u"中", u"文",
                                           u"é",  u"É",          u"ß",  u"SS", u"ss", u"§a", u"%s",
                                           u"\"", u"\U0001F600", u"ǅ",  u"x"};
  QString text;
  // With maxPieces 4 the remainder runs from 0 to 4, so empty text is possible; maxPieces must not
  // be negative.
  const int count = static_cast<int>(Next(state) % (maxPieces + 1));
  for (int i = 0; i < count; ++i)
    text += QString::fromUtf16(pieces[Next(state) % std::size(pieces)]);
  return text;
}

QList<PackEntry> GeneratedPackEntries(std::uint64_t &state, int maxRows) {
  static const char16_t *const classes[] = {u"A.class",  u"a.CLASS",      u"B.class",
                                            u"中.class", u"Straße.class", u"STRASSE.class"};
  QList<PackEntry> rows;
  const int count = static_cast<int>(Next(state) % (maxRows + 1));
  for (int i = 0; i < count; ++i) {
    // About one row in eight gets a random section name, which may be empty or hold a line break.
    // The fixed names repeat in other letter case, so that rows often merge.
    const QString cls = Next(state) % 8 == 0
                            ? GeneratedText(state, 3)
                            : QString::fromUtf16(classes[Next(state) % std::size(classes)]);
    rows.append({cls, GeneratedText(state, 4), GeneratedText(state, 4)});
  }
  return rows;
}

} // namespace brenvik::test
