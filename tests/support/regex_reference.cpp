// The regular-expression forms of the core's text rules, as they stood before the core stopped
// using Qt's matcher on its worker threads.
#include "support/regex_reference.h"

#include <QRegularExpression>

namespace brenvik::test {

// Holds text rules as regular expressions, each function standing alone and keeping its compiled
// patterns in static locals. The text rule blanks out formatting codes and judges what is left;
// the others split a file name, search a manifest's headers, classify a number token and read an
// XML declaration. Where several patterns or tests could apply, their order decides the result.
// Pieces supplies random input built from the caller's fragments.
bool ReferenceLikelyPlayerText(const QString &text) {
  static const QRegularExpression codes(
      QStringLiteral("§.|%(\\d+\\$)?[-#+ 0,(<]*\\d*(\\.\\d+)?[a-zA-Z%]|\\{\\d+[^}]*\\}"));
  QString replaced = text;
  // A space, not nothing, takes a code's place: "Hello%sWorld" becomes "Hello World" and passes as
  // two words. Trimming afterwards keeps codes at either end from counting that way.
  replaced.replace(codes, QStringLiteral(" "));
  const QString rest = replaced.trimmed();
  bool letter = false;
  for (QChar c : rest) {
    if (!c.isLetter())
      continue;
    // One letter beyond ASCII settles it, whatever the rest looks like.
    if (c.unicode() >= 0x80)
      return true;
    letter = true;
  }
  if (!letter)
    return false;
  if (rest.contains(u' '))
    return true;
  // A letter was found above, so rest is not empty here.
  if (!rest[0].isUpper() && rest[0].isLetter())
    return false;
  // A single word must look like a label: "Stone:" and "Iron-ore" match, "IronOre" does not.
  static const QRegularExpression label(
      QStringLiteral("^[\"'(\\[<]*[A-Z][a-z]+(['’][a-z]+)?(-[A-Za-z][a-z]*)*[.,:;!?…\"')\\]>]*$"));
  return label.match(rest).hasMatch();
}

ModId ReferenceModFromFileName(const QString &fileName) {
  QString stem = fileName;
  static const QRegularExpression extension(QStringLiteral("\\.(jar|zip)$"),
                                            QRegularExpression::CaseInsensitiveOption);
  stem.remove(extension);
  // The first separator with a version after it splits the stem: "foo-bar-1.2.jar" gives "foo-bar"
  // and "1.2". The lookahead leaves a "v" or "mc" in the version part.
  static const QRegularExpression versionPart(QStringLiteral("[-_+ ](?=(v|mc)?\\d+(\\.|$))"),
                                              QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = versionPart.match(stem);
  // A separator at the very start would leave the name empty, so the whole stem is kept.
  if (!match.hasMatch() || match.capturedStart() == 0)
    return {stem, QString(), QString()};
  return {stem.left(match.capturedStart()), QString(), stem.mid(match.capturedEnd())};
}

QString ReferenceManifestVersion(const QByteArray &manifest) {
  // "\r\n" must come first; otherwise each CRLF would split twice, and the empty line between
  // would end the section after its first header.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  const QStringList lines = QString::fromUtf8(manifest).split(lineBreak);
  QStringList headers;
  for (const QString &line : lines) {
    if (line.isEmpty())
      break;
    // A leading space continues the header before it and is itself dropped: "1." followed by " 2"
    // joins to "1.2".
    if (line.startsWith(u' ') && !headers.isEmpty())
      headers.last() += line.mid(1);
    else
      headers.append(line);
  }
  for (const QString &header : headers) {
    const qsizetype colon = header.indexOf(u':');
    if (colon > 0 &&
        header.left(colon).compare(u"Implementation-Version", Qt::CaseInsensitive) == 0)
      return header.mid(colon + 1).trimmed();
  }
  return {};
}

TomlForm ReferenceTomlForm(const QString &token) {
  static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}|^\\d{2}:"));
  static const QRegularExpression decimal(QStringLiteral("^[+-]?(0|[1-9](_?\\d)*)$"));
  static const QRegularExpression prefixed(
      QStringLiteral("^0(x[0-9A-Fa-f](_?[0-9A-Fa-f])*|o[0-7](_?[0-7])*|b[01](_?[01])*)$"));
  static const QRegularExpression floating(
      QStringLiteral("^[+-]?(0|[1-9](_?\\d)*)(\\.\\d(_?\\d)*)?([eE][+-]?\\d(_?\\d)*)?$"));
  static const QRegularExpression special(QStringLiteral("^[+-]?(inf|nan)$"));
  if (date.match(token).hasMatch())
    return TomlForm::DateOrTime;
  // Must come before floating, whose fraction and exponent are both optional, so that it would
  // match "42" too.
  if (decimal.match(token).hasMatch())
    return TomlForm::Decimal;
  if (prefixed.match(token).hasMatch())
    return TomlForm::Prefixed;
  if (floating.match(token).hasMatch())
    return TomlForm::Float;
  if (special.match(token).hasMatch())
    return TomlForm::Special;
  return TomlForm::None;
}

QString ReferenceDeclaredXmlEncoding(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes = bytes.sliced(3);
  // Without "?>" end is negative and cannot be used as a length. Cutting there keeps the pattern
  // from finding an encoding in the document's body.
  const qsizetype end = bytes.indexOf("?>");
  if (!bytes.startsWith("<?xml") || end < 0)
    return {};
  static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*["']([^"']*)["'])"));
  return encoding.match(QString::fromLatin1(bytes.first(end))).captured(1);
}

QString Pieces(std::mt19937 &random, const QList<QString> &pieces, int most) {
  QString out;
  // Draws 0 to most pieces; pieces must not be empty unless most is 0, as its size is the divisor.
  for (int n = int(random() % (most + 1)); n > 0; --n)
    out += pieces[random() % pieces.size()];
  return out;
}

} // namespace brenvik::test
