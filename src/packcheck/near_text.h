// The likely new wording of a text: the fewest edits, letter case aside, when few enough.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace brenvik {

// A text near another, and how many edits apart.
struct Near {
  int distance;
  QString text;
};

// A text to weigh, with its case-folded form.
struct NearCandidate {
  QString text;
  QString folded;
};

// The candidate most like `key` (folded), if one is like it enough (see NearText); the first of
// equals wins.
std::optional<Near> Nearest(QStringView key, const std::vector<NearCandidate> &candidates);

// The candidate of `candidates` most like `key`, if one is like it enough: the fewest edits
// (Levenshtein distance over UTF-16 units, letter case aside), at most a third of the longer
// text's length and less than the whole shorter one; the first of equals wins. A candidate equal to
// the key, letter case aside, is no new wording and is passed over.
bool NearText(const QString &key, const QList<QString> &candidates, QString *near);

} // namespace brenvik
