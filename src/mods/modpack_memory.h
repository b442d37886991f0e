// What the other mods of a modpack translate a text as: the same original in another mod's pack.
#pragma once

#include "langpack/pack_reader.h"

#include <QHash>
#include <QList>
#include <QString>

namespace brenvik {

class ModpackMemory {
public:
  struct Suggestion {
    QString translation;
    QString mod; // the mod id whose pack has it
    friend bool operator==(const Suggestion &, const Suggestion &) = default;
  };

  // Replaces what mod `mod` is known to translate: the entries of `entries` that have a
  // translation.
  void setMod(const QString &mod, const QList<PackEntry> &entries);

  // The translations that mods other than `exceptMod` give the very text `original` (letter case
  // and blanks as they are: a capital or a colon may matter to the translation), each
  // translation once, the one given most often first, then in the order the mods were set.
  QList<Suggestion> suggest(const QString &original, const QString &exceptMod) const;

private:
  struct Use {
    qsizetype mod; // its place in mods_
    QString translation;
  };
  QStringList mods_;
  QList<QStringList> originals_; // by place in mods_: the originals it gave
  QHash<QString, QList<Use>> uses_; // by original
};

} // namespace brenvik
