// What both windows take from a drop: one local file or folder, copied or linked, never moved.
#pragma once

#include <QString>
#include <Qt>
#include <functional>
#include <optional>

class QMimeData;

namespace brenvik {

// The one local file or folder that `data` carries, when `opens` says the window opens it, or
// nothing: several items, a remote URL or anything else are no path to open.
std::optional<QString> DroppedPath(const QMimeData *data,
                                   const std::function<bool(const QString &path)> &opens);

// Copy, or failing that link: a drop proposing a move would let the source delete its file.
std::optional<Qt::DropAction> DropActionFor(Qt::DropActions possible);

} // namespace brenvik
