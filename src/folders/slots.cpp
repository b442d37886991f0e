// Folder slots: opening, the slot text and the checks before a comparison.
#include "folders/slots.h"

#include "folders/listing.h"
#include "model/texts.h"

#include <QList>
#include <cstdlib>
#include <unistd.h>

namespace brenvik {

FolderSlot InitialSlot(const QString &prompt) { return FolderSlot{prompt, false, {}}; }

QString FolderName(const QString &folder) { return folder.mid(folder.lastIndexOf(u'/') + 1); }

QString SlotText(qsizetype count, const QString &folder) {
  return QStringLiteral("【") + QString::number(count) + QStringLiteral("个】") + folder;
}

std::optional<QString> OpenFolder(FolderSlot &slot, const NativePath &folder, QString *status) {
  return OpenListedFolder(slot, folder, ListClassFiles(folder), status);
}

std::optional<QString> OpenListedFolder(FolderSlot &slot, const NativePath &folder, FileList files,
                                        QString *status) {
  slot.files = std::move(files);
  if (slot.files.isEmpty())
    return text::NoClassFiles();
  const QString shown = DisplayPath(folder);
  slot.text = SlotText(slot.files.size(), shown);
  slot.enabled = true;
  if (status)
    *status = text::FolderOpened(FolderName(shown), slot.files.size());
  return std::nullopt;
}

std::optional<QString> ComparisonRefusal(const FolderSlot &first, const FolderSlot &second) {
  if (!first.isOpened(text::FirstFolderPrompt()) || !second.isOpened(text::SecondFolderPrompt()))
    return text::OpenBothFolders();
  if (first.text == second.text)
    return text::SameFolderTwice();
  if (first.files.size() != second.files.size())
    return text::CountsDiffer();
  return std::nullopt;
}

NativePath CleanFolderPath(const NativePath &path) {
  NativePath absolute = path;
  if (!absolute.startsWith('/')) {
    char *cwd = ::getcwd(nullptr, 0); // allocates, so no length limit applies
    absolute = NativePath(cwd ? cwd : "/") + '/' + path;
    std::free(cwd);
  }
  QList<NativePath> parts;
  for (const QByteArray &part : absolute.split('/')) {
    if (part.isEmpty() || part == ".")
      continue;
    if (part == "..") {
      if (!parts.isEmpty())
        parts.removeLast();
      continue;
    }
    parts.append(part);
  }
  NativePath clean;
  for (const NativePath &part : parts)
    clean += '/' + part;
  return clean.isEmpty() ? NativePath("/") : clean;
}

} // namespace brenvik
