// Folder slots: opening, the slot text and the checks before a comparison.
#include "folders/slots.h"

#include "model/texts.h"

#include <QList>

namespace brenvik {

FolderSlot InitialSlot(const QString &prompt) { return FolderSlot{prompt, false, {}}; }

QString FolderName(const QString &folder) { return folder.mid(folder.lastIndexOf(u'/') + 1); }

QString SlotText(qsizetype count, const QString &folder) {
  return QStringLiteral("【") + QString::number(count) + QStringLiteral("个】") + folder;
}

const FileList &FolderSlot::files() const {
  static const FileList none;
  return build ? build->files() : none;
}

std::optional<QString> OpenFolder(FolderSlot &slot, const NativePath &folder, QString *status) {
  return OpenBuildInSlot(slot, Build::Open(folder), status);
}

std::optional<QString> OpenBuildInSlot(FolderSlot &slot, std::shared_ptr<const Build> build,
                                       QString *status) {
  if (build->size() == 0)
    return text::NoClassFiles();
  const QString shown = DisplayPath(build->path());
  slot.text = SlotText(build->size(), shown);
  slot.enabled = true;
  if (status)
    *status = text::FolderOpened(FolderName(shown), build->size());
  slot.build = std::move(build);
  return std::nullopt;
}

std::optional<QString> ComparisonRefusal(const FolderSlot &first, const FolderSlot &second) {
  if (!first.isOpened() || !second.isOpened())
    return text::OpenBothFolders();
  if (first.build->path() == second.build->path())
    return text::SameFolderTwice();
  if (first.build->size() != second.build->size())
    return text::CountsDiffer();
  return std::nullopt;
}

NativePath CleanFolderPath(const NativePath &path) { return AbsolutePath(path); }

} // namespace brenvik
