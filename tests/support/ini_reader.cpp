// The language-pack reader of the tests.
#include "support/ini_reader.h"

namespace brenvik::test {

std::optional<QList<IniSection>> ReadIni(const QByteArray &utf8) {
  QList<IniSection> sections;
  // Through a view: a QByteArray overload would stop at the first NUL byte.
  const QString text = QString::fromUtf8(QByteArrayView(utf8));
  if (text.isEmpty())
    return sections;
  if (!text.endsWith(QStringLiteral("\r\n")))
    return std::nullopt;
  const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
  for (const QString &line : lines) {
    if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
      sections.append({line.mid(1, line.size() - 2), {}});
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || sections.isEmpty())
      return std::nullopt;
    sections.last().entries.append({line.left(equals), line.mid(equals + 1)});
  }
  return sections;
}

} // namespace brenvik::test
