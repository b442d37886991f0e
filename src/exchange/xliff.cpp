// XLIFF 1.2: one <file> per section, a <trans-unit> with <source> and <target> per entry.
#include "exchange/formats.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace brenvik::exchange {
namespace {

constexpr QStringView kNamespace = u"urn:oasis:names:tc:xliff:document:1.2";
// A character that XML cannot hold stands as an empty placeholder of this type, the code point
// in hexadecimal after it: <x id="1" ctype="x-char-0001"/>.
constexpr QStringView kCharType = u"x-char-";

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes a text as element content. A CR is written as a character reference, since XML
// readers turn a CR LF of the text into an LF; characters XML forbids become placeholders.
// The code point that begins at text[i], and its width in UTF-16 units.
char32_t CodePointAt(const QString &text, qsizetype i, qsizetype *width) {
  *width = 1;
  if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *width = 2;
    return QChar::surrogateToUcs4(text[i], text[i + 1]);
  }
  return text[i].unicode();
}

void WriteInline(QXmlStreamWriter &xml, const QString &text) {
  qsizetype runStart = 0;
  int placeholder = 0;
  const auto flush = [&](qsizetype end) {
    if (end > runStart)
      xml.writeCharacters(text.mid(runStart, end - runStart));
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype width;
    const char32_t c = CodePointAt(text, i, &width);
    if (c != u'\r' && IsXmlChar(c)) {
      i += width - 1;
      continue;
    }
    flush(i);
    if (c == u'\r') {
      xml.writeEntityReference(QStringLiteral("#13"));
    } else {
      xml.writeEmptyElement(QStringLiteral("x"));
      xml.writeAttribute(QStringLiteral("id"), QString::number(++placeholder));
      xml.writeAttribute(QStringLiteral("ctype"),
                         kCharType.toString() +
                             QStringLiteral("%1").arg(c, 4, 16, QLatin1Char('0')));
    }
    runStart = i + 1;
  }
  flush(text.size());
}

void Indent(QXmlStreamWriter &xml, int depth) {
  xml.writeCharacters(u'\n' + QString(depth * 2, u' '));
}

QString FormatName(const QString &section) {
  qsizetype width;
  for (qsizetype i = 0; i < section.size(); i += width) {
    const char32_t c = CodePointAt(section, i, &width);
    if (!IsXmlChar(c))
      throw Error(
          ErrorKind::XliffCannotHoldCharacter,
          {Excerpt(section), QStringLiteral("%1").arg(c, 4, 16, QLatin1Char('0')).toUpper()});
  }
  return section;
}

// The places of the entries, section by section in the order of each section's first entry: the
// order of a file with one <file> per section.
QList<QList<qsizetype>> BySection(const QList<PackEntry> &entries) {
  QList<QList<qsizetype>> sections;
  QHash<QString, qsizetype> sectionIndex;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    auto found = sectionIndex.constFind(entries[i].section);
    if (found == sectionIndex.cend()) {
      found = sectionIndex.insert(entries[i].section, sections.size());
      sections.emplace_back();
    }
    sections[*found].append(i);
  }
  return sections;
}

} // namespace

QByteArray FormatXliff(const QList<PackEntry> &entries, const ExchangeLanguages &languages,
                       const ExchangeMarks &marks) {
  // Written as UTF-16 and encoded once, which is much faster than encoding every call; a writer
  // into a string leaves the encoding out of its declaration, so the declaration is written here.
  QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out.reserve(entries.size() * 160);
  QXmlStreamWriter xml(&out);
  xml.writeDefaultNamespace(kNamespace.toString());
  xml.writeStartElement(kNamespace.toString(), QStringLiteral("xliff"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
  for (const QList<qsizetype> &section : BySection(entries)) {
    Indent(xml, 1);
    xml.writeStartElement(QStringLiteral("file"));
    xml.writeAttribute(QStringLiteral("original"), FormatName(entries[section.front()].section));
    xml.writeAttribute(QStringLiteral("source-language"), languages.source);
    xml.writeAttribute(QStringLiteral("target-language"), languages.target);
    xml.writeAttribute(QStringLiteral("datatype"), QStringLiteral("plaintext"));
    Indent(xml, 2);
    xml.writeStartElement(QStringLiteral("body"));
    int id = 0;
    for (const qsizetype place : section) {
      const PackEntry *entry = &entries[place];
      Indent(xml, 3);
      xml.writeStartElement(QStringLiteral("trans-unit"));
      xml.writeAttribute(QStringLiteral("id"), QString::number(++id));
      xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
      Indent(xml, 4);
      xml.writeStartElement(QStringLiteral("source"));
      WriteInline(xml, entry->key);
      xml.writeEndElement();
      Indent(xml, 4);
      xml.writeStartElement(QStringLiteral("target"));
      xml.writeAttribute(QStringLiteral("state"), entry->value.isEmpty()
                                                      ? QStringLiteral("needs-translation")
                                                  : marks.needsReview.contains(place)
                                                      ? QStringLiteral("needs-review-translation")
                                                      : QStringLiteral("translated"));
      WriteInline(xml, entry->value);
      xml.writeEndElement();
      Indent(xml, 3);
      xml.writeEndElement(); // trans-unit
    }
    Indent(xml, 2);
    xml.writeEndElement(); // body
    Indent(xml, 1);
    xml.writeEndElement(); // file
  }
  Indent(xml, 0);
  xml.writeEndElement(); // xliff
  xml.writeEndDocument();
  return out.toUtf8();
}

QString DeclaredXmlEncoding(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes = bytes.sliced(3);
  const qsizetype end = bytes.indexOf("?>");
  if (!bytes.startsWith("<?xml") || end < 0)
    return {};
  bytes = bytes.first(end);
  // The first blank-led "encoding", "=" and a quoted value, blanks around the "=" allowed; the
  // value ends at either quote mark. Walked by hand, not given to QRegularExpression, as files are
  // read on worker threads (platform/thread_own.h says why). Each part stops where the next
  // begins, so at each place a walk decides it.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const auto quote = [](char c) { return c == '"' || c == '\''; };
  for (qsizetype at = 0; (at = bytes.indexOf("encoding", at)) >= 0; ++at) {
    if (at == 0 || !blank(bytes[at - 1]))
      continue;
    qsizetype i = at + 8;
    while (i < bytes.size() && blank(bytes[i]))
      ++i;
    if (i == bytes.size() || bytes[i++] != '=')
      continue;
    while (i < bytes.size() && blank(bytes[i]))
      ++i;
    if (i == bytes.size() || !quote(bytes[i++]))
      continue;
    const qsizetype from = i;
    while (i < bytes.size() && !quote(bytes[i]))
      ++i;
    if (i < bytes.size())
      return QString::fromLatin1(bytes.sliced(from, i - from));
  }
  return {};
}

namespace {

class XliffReader {
public:
  XliffReader(const QByteArray &bytes, const QString &name)
      : xml_(bytes), name_(name), declared_(DeclaredXmlEncoding(bytes)) {}

  ImportedEntries read() {
    requireUnicode(declared_);
    bool sawRoot = false;
    while (!xml_.atEnd()) {
      const QXmlStreamReader::TokenType token = xml_.readNext();
      if (token == QXmlStreamReader::StartDocument)
        requireUnicode(xml_.documentEncoding());
      if (token != QXmlStreamReader::StartElement)
        continue;
      const QStringView element = xml_.name();
      if (!sawRoot) {
        if (element != u"xliff")
          fail({ErrorKind::XliffWrongRoot, {Excerpt(element)}});
        sawRoot = true;
      } else if (element == u"file") {
        inFile_ = true;
        const QXmlStreamAttributes attributes = xml_.attributes();
        if (!attributes.hasAttribute(QStringLiteral("original")))
          fail({ErrorKind::XliffFileWithoutOriginal, {}});
        section_ = attributes.value(QStringLiteral("original")).toString();
      } else if (element == u"trans-unit") {
        if (!inFile_)
          fail({ErrorKind::XliffUnitOutsideFile, {}});
        unit();
      }
    }
    if (xml_.hasError())
      fail({ErrorKind::ParserMessage, {xml_.errorString()}});
    if (!sawRoot)
      fail({ErrorKind::XliffNoDocument, {}});
    groupBySection();
    return std::move(imported_);
  }

private:
  // XML readers must know UTF-8 and UTF-16 only; what other encodings decode to differs from
  // one system's converters to another's, so a file in one is refused rather than guessed at.
  void requireUnicode(QStringView encoding) {
    static const QStringView known[] = {u"UTF-8",    u"UTF-16",   u"UTF-16LE",
                                        u"UTF-16BE", u"US-ASCII", u"ASCII"};
    if (encoding.isEmpty())
      return;
    for (QStringView name : known)
      if (encoding.compare(name, Qt::CaseInsensitive) == 0)
        return;
    fail({ErrorKind::XliffEncodingNotRead, {Excerpt(encoding)}});
  }

  // A section's later <file> joins its first, as the writer writes one <file> per section: so
  // a file written from these entries reads back in the same order.
  void groupBySection() {
    QList<PackEntry> grouped;
    grouped.reserve(imported_.entries.size());
    for (const QList<qsizetype> &section : BySection(imported_.entries))
      for (const qsizetype place : section)
        grouped.append(std::move(imported_.entries[place]));
    imported_.entries = std::move(grouped);
  }

  [[noreturn]] void fail(ErrorCase what) {
    throw MalformedError(name_, xml_.lineNumber(), std::move(what));
  }

  void unit() {
    const qsizetype line = xml_.lineNumber();
    std::optional<QString> source;
    QString target;
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"source")
        source = inlineText();
      else if (xml_.name() == u"target")
        target = inlineText();
      else
        xml_.skipCurrentElement(); // notes, alternatives and the like
    }
    if (xml_.hasError())
      fail({ErrorKind::ParserMessage, {xml_.errorString()}});
    if (!source)
      throw MalformedError(name_, line, {ErrorKind::XliffUnitWithoutSource, {}});
    Take(imported_, {section_, *source, target});
  }

  // The text of the current element: inline markup gives its text, and the placeholders of
  // characters that XML cannot hold give those characters.
  QString inlineText() {
    QString text;
    int depth = 1;
    while (depth > 0 && !xml_.atEnd()) {
      switch (xml_.readNext()) {
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference:
        text += xml_.text();
        break;
      case QXmlStreamReader::StartElement: {
        ++depth;
        const QStringView type = xml_.attributes().value(QStringLiteral("ctype"));
        if (xml_.name() == u"x" && type.startsWith(kCharType)) {
          bool ok = false;
          const uint c = type.sliced(kCharType.size()).toUInt(&ok, 16);
          if (!ok || c > 0x10FFFF)
            fail({ErrorKind::XliffUnknownPlaceholder, {Excerpt(type)}});
          text += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      default:
        break;
      }
    }
    if (xml_.hasError())
      fail({ErrorKind::ParserMessage, {xml_.errorString()}});
    return text;
  }

  QXmlStreamReader xml_;
  const QString &name_;
  const QString declared_;
  QString section_;
  bool inFile_ = false;
  ImportedEntries imported_;
};

} // namespace

ImportedEntries ParseXliff(const QByteArray &bytes, const QString &name) {
  return XliffReader(bytes, name).read();
}

} // namespace brenvik::exchange
