// Line breaks in cells and editors.
#include "gui/cells.h"

namespace brenvik {

QString OneLine(const QString &text) {
  QString line;
  line.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      continue; // CR LF is one break, shown at its LF
    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      line += u'↵';
    else
      line += c;
  }
  return line;
}

QString VisibleBreaks(const QString &text) {
  QString shown = text;
  return shown.replace(u'\n', u'↵').replace(u'\r', u'␍');
}

QString ActualBreaks(const QString &text) {
  QString actual = text;
  return actual.replace(u'↵', u'\n').replace(u'␍', u'\r');
}

} // namespace brenvik
