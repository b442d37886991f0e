// The likely new wording of a gone entry: the text of its class file most like its key.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace brenvik {

class PackIndex;

// The candidate of `candidates` most like `key`, if one is like it enough: the fewest edits
// (Levenshtein distance over UTF-16 units, letter case aside), at most a third of the longer
// text's length and less than the whole shorter one; the first of equals wins. A candidate equal to
// the key, letter case aside, is no new wording and is passed over.
bool NearText(const QString &key, const QList<QString> &candidates, QString *near);

struct Near {
  int distance;
  QString text;
};

// The near texts (NearText) in the class file `bytes` of the gone entries `gone`, all of
// section `section` of `index`: among the candidates that no entry of the section covers yet.
// Many entries are shared out among the cores.
std::vector<std::pair<std::uint32_t, Near>> NearTexts(const QByteArray &bytes,
                                                      const std::vector<std::uint32_t> &gone,
                                                      qsizetype section, const PackIndex &index);

} // namespace brenvik
