// The two folder slots and the opening of a folder into one of them.
#pragma once

#include "modbuild/build.h"

#include <QString>
#include <memory>
#include <optional>

namespace brenvik {

// One folder slot: the build opened in it, what its box shows and whether the box is enabled.
// The build is the state; the text only shows it.
struct FolderSlot {
  QString text; // the prompt, or "【N个】" + the build's full path
  bool enabled = false;
  std::shared_ptr<const Build> build; // null until a build with class files is opened

  // True once a build has been opened in the slot.
  bool isOpened() const { return build != nullptr; }
  // The opened build's class files (none before).
  const FileList &files() const;
};

// The state of a folder slot at start.
FolderSlot InitialSlot(const QString &prompt);

// The text after the last "/" of `folder` (empty for the root).
QString FolderName(const QString &folder);

// "【N个】" + folder.
QString SlotText(qsizetype count, const QString &folder);

// Why an opening or a comparison does not go ahead; the front ends word it.
enum class SlotRefusal {
  NoClassFiles,    // the opened build holds no class file
  OpenBothFolders, // a comparison with a slot not opened yet
  SameFolderTwice, // both slots hold the same build
  CountsDiffer,    // the builds hold different numbers of class files
};

// Opens `folder` (a folder or a jar, see Build::Open) into `slot`. With no class file the
// refusal is returned and the slot stays as it was, earlier build and all, so that what it
// shows is what a comparison reads; otherwise the build replaces the slot's, the slot text is
// rewritten and the slot enabled. Throws as Build::Open, leaving the slot as it was.
std::optional<SlotRefusal> OpenFolder(FolderSlot &slot, const NativePath &folder);

// OpenFolder with the build already opened, for callers that open both builds at once.
std::optional<SlotRefusal> OpenBuildInSlot(FolderSlot &slot, std::shared_ptr<const Build> build);

// What refuses a comparison of these two slots, or nothing when the run may start.
std::optional<SlotRefusal> ComparisonRefusal(const FolderSlot &first, const FolderSlot &second);

// Makes a folder argument absolute and clean: no "." or ".." parts, no doubled or trailing "/"
// (but for the root), as a folder chooser returns it.
NativePath CleanFolderPath(const NativePath &path);

} // namespace brenvik
