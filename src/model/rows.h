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

// A pair of class files whose contents differ. `Number` is the row's 1-based position when added.
struct TChangedClassRow {
  QString Number;
  QString ClassFileName;       // the file name of the first folder's file
  NativePath FirstFolderPath;  // full path in the first folder
  NativePath SecondFolderPath; // full path in the second folder
  BuildFile First;             // the files themselves, to be read
  BuildFile Second;
};

// A pair of differing strings from one changed class.
struct TTextRow {
  QString Number;
  QString ClassFileName;
  QString TextOne;
  QString TextTwo;

  friend bool operator==(const TTextRow &, const TTextRow &) = default;
};

using ChangedClassTable = QList<TChangedClassRow>;
using TextTable = QList<TTextRow>;

} // namespace brenvik
