// How both windows' tables show texts in a cell and mark rows: one way to show line breaks, one
// set of colours.
#pragma once

#include <QColor>
#include <QString>

namespace brenvik {

// The background of a row whose translation has problems: warm, and light enough for black text.
inline const QColor kProblemBackground{255, 226, 196};
// The text of a row that cannot go into a pack, drawn struck out.
inline const QColor kLeftOutForeground{128, 128, 128};

// A text as a cell shows it, on one line: each line break as "↵" (CR LF, CR, LF, and the
// Unicode line and paragraph separators; CR LF once).
QString OneLine(const QString &text);

// A text on one line as an editor edits it: each line feed as "↵" and each carriage return as
// "␍", so that ActualBreaks gives back the very text.
QString VisibleBreaks(const QString &text);
QString ActualBreaks(const QString &text);

} // namespace brenvik
