// A plain reader of language packs, as a program that loads them would read one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace brenvik::test {

struct IniSection {
  QString name;
  QList<std::pair<QString, QString>> entries; // key, value: split at the first "="
};

// Splits CR LF lines; "[name]" opens a section, "key=value" adds an entry to the last one.
// Nothing is trimmed. Returns nothing when a line is neither, or an entry has no section.
std::optional<QList<IniSection>> ReadIni(const QByteArray &utf8);

} // namespace brenvik::test
