// The rows of the changed-class table and of the text table, shared by every layer.
#pragma once

#include "platform/files.h"

#include <QList>
#include <QString>
#include <memory>

namespace brenvik {

class Build;

// A class file of an open build, as a row keeps it to read it again: the build and the file's
// place in its listing.
struct BuildFile {
  std::shared_ptr<const Build> build;
  qsizetype index = -1;
};

// A pair of class files whose contents differ.
struct ChangedClass {
  qsizetype number = 0;  // 1-based, in the order the comparison found the pairs
  QString classFileName; // the file name of the first folder's file
  NativePath firstPath;  // full path in the first folder
  NativePath secondPath; // full path in the second folder
  BuildFile first;       // the files themselves, to be read
  BuildFile second;
};

// A pair of differing strings from one changed class: what a pack entry is made of. Once the
// extraction has put the untranslated build first, `original` is the text the game holds (the
// pack's key) and `translation` the text that replaces it (the value).
struct TextPair {
  qsizetype number = 0; // 1-based, in the order the extraction found them
  QString classFileName;
  QString original;
  QString translation;

  friend bool operator==(const TextPair &, const TextPair &) = default;
};

using ChangedClassTable = QList<ChangedClass>;
using TextTable = QList<TextPair>;

} // namespace brenvik
