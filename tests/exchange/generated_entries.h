// Pack entries made from the pieces that break file formats: CJK, "=", quotes, commas, line
// breaks, "§", "%s", escapes, blanks at the ends and characters that XML forbids.
#pragma once

#include "langpack/pack_reader.h"

#include <random>

namespace brenvik::test {

// What generated texts may hold beyond the plain pieces.
struct Pieces {
  bool lineBreaks = true;   // a pack cannot hold them, the exchange formats can
  bool xmlForbidden = true; // control characters and U+FFFF, which XML holds only as placeholders
};

// A text of up to `pieces` random pieces; never U+0000, which not every format can hold.
inline QString GeneratedText(std::mt19937 &random, int pieces, Pieces kinds) {
  // clang-format off
  static const QStringList kPieces = {
      "Stone", "石头", "§a", "%s", "%1$d", "=", "\"", "\"\"", ",", " ", "\t", ";", "[", "]",
      "\\", "\\n", ":", "<b>", "&amp;", "]]>", "#", "msgid \"x\"", "😀", "ä", "é", "'", "{}",
      "/", "\u00A0", "\u3000", "、"};
  // clang-format on
  static const QStringList kXmlForbidden = {QString(QChar(1)), QString(QChar(0x1F)),
                                            QString(QChar(0xFFFF))};
  static const QStringList kBreaks = {"\n", "\r\n", "\r", "\n\n"};
  QString text;
  const int count = std::uniform_int_distribution<int>(0, pieces)(random);
  for (int i = 0; i < count; ++i) {
    const int kind = std::uniform_int_distribution<int>(0, 11)(random);
    if (kinds.lineBreaks && kind < 2)
      text += kBreaks[std::uniform_int_distribution<qsizetype>(0, kBreaks.size() - 1)(random)];
    else if (kinds.xmlForbidden && kind == 2)
      text += kXmlForbidden[std::uniform_int_distribution<qsizetype>(0, 2)(random)];
    else
      text += kPieces[std::uniform_int_distribution<qsizetype>(0, kPieces.size() - 1)(random)];
  }
  return text;
}

// Entries of a few sections, each key once per section; about one value in five empty.
inline QList<PackEntry> GeneratedEntries(std::mt19937 &random, int count, Pieces kinds = {}) {
  QList<PackEntry> entries;
  QStringList sections;
  for (int s = std::uniform_int_distribution<int>(1, 4)(random); s > 0; --s)
    sections.append(QStringLiteral("net/a:b\\c%1 , \"§石=").arg(s) + QString::number(random() % 3) +
                    QStringLiteral(".class"));
  for (int i = 0; i < count; ++i) {
    const QString section =
        sections[std::uniform_int_distribution<qsizetype>(0, sections.size() - 1)(random)];
    // A numbered key stays unique however the pieces fall.
    const QString key = GeneratedText(random, 6, kinds) + QString::number(i);
    const QString value = std::uniform_int_distribution<int>(0, 4)(random) == 0
                              ? QString()
                              : GeneratedText(random, 8, kinds) + u'x';
    entries.append({section, key, value});
  }
  return entries;
}

} // namespace brenvik::test
