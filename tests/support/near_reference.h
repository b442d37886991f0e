// The near-text rule as first written: every candidate compared in full, one after the other.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace brenvik::test {

// Levenshtein distance over UTF-16 units, the whole table filled.
int PlainEditDistance(const QString &a, const QString &b);

// The candidate most like `key`, letter case aside, with NearText's rule: the fewest edits, at
// most a third of the longer text and less than the whole shorter one, the first of equals, no
// text equal to the key.
std::optional<QString> ReferenceNearText(const QString &key, const QList<QString> &candidates);

} // namespace brenvik::test
