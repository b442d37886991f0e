// The two folder slots and the opening of a folder into one of them.
#pragma once

#include "platform/files.h"

#include <QString>
#include <optional>

namespace brenvik {

// One folder slot: its displayed text, whether its edit box is enabled, and its file list.
struct FolderSlot {
  QString text; // the prompt, or "【N个】" + the folder's full path
  bool enabled = false;
  FileList files;

  // True once the text differs from `prompt`.
  bool isOpened(const QString &prompt) const { return text != prompt; }
};

// The state of a folder slot at start.
FolderSlot InitialSlot(const QString &prompt);

// The text after the last "/" of `folder` (empty for the root).
QString FolderName(const QString &folder);

// "【N个】" + folder.
QString SlotText(qsizetype count, const QString &folder);

// Opens `folder` into `slot`: the listing replaces the file list at once. With no class file
// the notice text is returned and text and look stay; otherwise the slot text is rewritten, the
// slot enabled, and the status text returned in `status`.
std::optional<QString> OpenFolder(FolderSlot &slot, const NativePath &folder, QString *status);

// OpenFolder with the listing of `folder` already made (ListClassFiles), for callers that list
// both folders at once.
std::optional<QString> OpenListedFolder(FolderSlot &slot, const NativePath &folder, FileList files,
                                        QString *status);

// The notice that refuses a comparison of these two slots, or nothing when the run may start.
std::optional<QString> ComparisonRefusal(const FolderSlot &first, const FolderSlot &second);

// Makes a folder argument absolute and clean: no "." or ".." parts, no doubled or trailing "/"
// (but for the root), as a folder chooser returns it.
NativePath CleanFolderPath(const NativePath &path);

} // namespace brenvik
