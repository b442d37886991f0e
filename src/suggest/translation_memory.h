// Translation memory: translations already made, offered again for an original seen elsewhere.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace brenvik {

class WordingIndex;

// One translation made before.
struct MemoryPair {
  QString original;
  QString translation;
};

// A translation offered for an original.
struct Suggestion {
  QString original;    // the original it was made for, as first seen
  QString translation; // the translation offered
  QString source;      // the name of the source it came from (the first one that holds it)
  int distance = 0;    // 0: the same original, letter case aside; else edits of the nearest
  int uses = 1;        // how many pairs of all sources give this translation for that original
};

// The pairs of any number of named sources (the open pack, its gone entries, the packs of other
// mods of a modpack), answering "which translations fit this original?". Originals are matched
// letter case aside. Not thread-safe: the index is made again on the first query after a change.
class TranslationMemory {
public:
  TranslationMemory();
  ~TranslationMemory();
  TranslationMemory(const TranslationMemory &) = delete;
  TranslationMemory &operator=(const TranslationMemory &) = delete;

  // Replaces the pairs of source `name` (added when new). Pairs with an empty original or
  // translation are passed over.
  void setSource(const QString &name, const QList<MemoryPair> &pairs);
  void removeSource(const QString &name);
  QStringList sourceNames() const { return order_; }

  // The translations for `original`: first those made for the same original, most used first
  // (then in the order of the sources and of their pairs); then, when `withNearest`, those of
  // the nearest other original by the likely-new-wording rule (at most a third of the longer
  // text edited). Identical translations of one original are given once, counted in `uses`.
  QList<Suggestion> suggest(const QString &original, bool withNearest = true) const;

  // The first of suggest(original), or nothing.
  std::optional<Suggestion> best(const QString &original) const;

  bool isEmpty() const { return order_.isEmpty(); }

private:
  struct Made {
    QString translation;
    QString source;
    int uses = 0;
  };
  struct Original {
    QString text; // as first seen
    QList<Made> made;
  };

  void rebuild() const;
  QList<Suggestion> of(const Original &original, int distance) const;

  QStringList order_;                       // source names, in the order first set
  QHash<QString, QList<MemoryPair>> pairs_; // by source name
  mutable bool stale_ = false;
  mutable std::vector<Original> originals_;    // distinct originals, folded alike
  mutable QHash<QString, qsizetype> byFolded_; // folded original: its place in originals_
  mutable std::unique_ptr<WordingIndex> index_;
};

} // namespace brenvik
