// Drops of files and folders.
#include "gui/drops.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

namespace brenvik {

// Decides whether a drop is taken and with which action; nullopt from either function means the
// drop is turned away.
std::optional<QString> DroppedPath(const QMimeData *data,
                                   const std::function<bool(const QString &path)> &opens) {
  if (!data || !data->hasUrls())
    return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.constFirst().isLocalFile())
    return std::nullopt;
  const QString path = urls.constFirst().toLocalFile();
  // Asked last, so `opens` only sees the path of a single local item.
  if (!opens(path))
    return std::nullopt;
  return path;
}

std::optional<Qt::DropAction> DropActionFor(Qt::DropActions possible) {
  // Copy is tested first and wins when both are offered.
  if (possible & Qt::CopyAction)
    return Qt::CopyAction;
  if (possible & Qt::LinkAction)
    return Qt::LinkAction;
  return std::nullopt;
}

} // namespace brenvik
