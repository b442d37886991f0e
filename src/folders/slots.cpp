// Folder slots: opening, the slot text and the checks before a comparison.
#include "folders/slots.h"

#include <QList>

namespace brenvik {

// Keeps a slot's build, text and enabled flag in step: a slot starts with the prompt and no build,
// and opening one sets all three together or leaves them alone. OpenFolder goes through
// OpenBuildInSlot, so both ways in share the rule on empty builds. ComparisonRefusal then reads
// the builds, not the texts.
FolderSlot InitialSlot(const QString &prompt) { return FolderSlot{prompt, false, {}}; }

QString FolderName(const QString &folder) { return DisplayFileNamePart(folder).toString(); }

QString SlotText(qsizetype count, const QString &folder) {
  return QStringLiteral("【") + QString::number(count) + QStringLiteral("个】") + folder;
}

const FileList &FolderSlot::files() const {
  static const FileList none;
  return build ? build->files() : none;
}

std::optional<SlotRefusal> OpenFolder(FolderSlot &slot, const NativePath &folder) {
  return OpenBuildInSlot(slot, Build::Open(folder));
}

std::optional<SlotRefusal> OpenBuildInSlot(FolderSlot &slot, std::shared_ptr<const Build> build) {
  if (build->size() == 0)
    return SlotRefusal::NoClassFiles;
  // Reads `build` before the move below empties it.
  slot.text = SlotText(build->size(), DisplayPath(build->path()));
  slot.enabled = true;
  slot.build = std::move(build);
  return std::nullopt;
}

std::optional<SlotRefusal> ComparisonRefusal(const FolderSlot &first, const FolderSlot &second) {
  if (!first.isOpened() || !second.isOpened())
    return SlotRefusal::OpenBothFolders;
  // Both builds are non-null from here on, since the check above returns for an unopened slot.
  if (first.build->path() == second.build->path())
    return SlotRefusal::SameFolderTwice;
  if (first.build->size() != second.build->size())
    return SlotRefusal::CountsDiffer;
  return std::nullopt;
}

NativePath CleanFolderPath(const NativePath &path) { return AbsolutePath(path); }

} // namespace brenvik
