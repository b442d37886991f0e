// ParaTranz's JSON: an array of {"key","original","translation","context"}, one per entry.
#include "exchange/formats.h"

#include "platform/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brenvik::exchange {
namespace {

// The key is "<section>:<original>", with "\" and ":" of the section escaped by a "\", so that
// it is unique wherever the pair is and the section can be told from it.
QString EntryKey(const PackEntry &entry) {
  QString key;
  key.reserve(entry.section.size() + entry.key.size() + 1);
  for (const QChar c : entry.section) {
    if (c == u'\\' || c == u':')
      key += u'\\';
    key += c;
  }
  return key + u':' + entry.key;
}

// The section of a key as EntryKey makes it, or nothing when no unescaped ":" ends one.
std::optional<QString> SectionOfKey(const QString &key) {
  // Most sections escape nothing: their key's start, taken whole.
  const qsizetype colon = key.indexOf(u':');
  const qsizetype backslash = key.indexOf(u'\\');
  if (colon >= 0 && (backslash < 0 || backslash > colon))
    return key.first(colon);
  QString section;
  section.reserve(key.size());
  for (qsizetype i = 0; i < key.size(); ++i) {
    if (key[i] == u':')
      return section;
    if (key[i] == u'\\' && i + 1 < key.size())
      ++i;
    section += key[i];
  }
  return std::nullopt;
}

// Appends `"name": "text"` as a member line of an entry.
void AppendMember(std::string &out, const char *name, const QString &text, bool last) {
  out += "        \"";
  out += name;
  out += "\": ";
  AppendJsonString(out, text);
  out += last ? "\n" : ",\n";
}

qsizetype LineOfOffset(const QByteArray &bytes, qsizetype offset) {
  return QByteArrayView(bytes).first(std::min(offset, bytes.size())).count('\n') + 1;
}

} // namespace

QByteArray FormatParaTranz(const QList<PackEntry> &entries, const ExchangeMarks &marks) {
  // Written directly rather than through a document tree, which costs more than the file is worth
  // for a large pack; the layout is that of an indented document.
  std::string out;
  out.reserve(entries.size() * 160);
  out += '[';
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const PackEntry &entry = entries[i];
    out += i == 0 ? "\n    {\n" : ",\n    {\n";
    AppendMember(out, "context", entry.section, false);
    AppendMember(out, "key", EntryKey(entry), false);
    AppendMember(out, "original", entry.key, false);
    if (!entry.value.isEmpty() && marks.needsReview.contains(i))
      out += "        \"stage\": 2,\n"; // 有疑问: translated, but wants a look
    AppendMember(out, "translation", entry.value, true);
    out += "    }";
  }
  out += entries.isEmpty() ? "]\n" : "\n]\n";
  return QByteArray::fromStdString(out);
}

ImportedEntries ParseParaTranz(const QByteArray &bytes, const QString &name) {
  // Editors on Windows may put a byte-order mark before the text; JSON itself has none.
  const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  // The bytes read in place: a copy of a large file costs as much fresh memory again.
  QByteArray body = QByteArray::fromRawData(bytes.constData() + start, bytes.size() - start);
  // Qt's JSON reader drops a U+FEFF that begins a string, as if it marked the byte order: each
  // goes in escaped, which JSON reads as the same character. (Outside a string it is an error
  // either way, and no line ends are added, so error lines stay right.)
  if (body.contains("\xEF\xBB\xBF"))
    body = QByteArray(body).replace("\xEF\xBB\xBF", "\\ufeff");
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError)
    throw MalformedError(name, LineOfOffset(bytes, start + error.offset),
                         {ErrorKind::ParserMessage, {error.errorString()}});
  if (!document.isArray())
    throw MalformedError(name, 1, {ErrorKind::NotParaTranzArray, {}});
  const QJsonArray array = document.array();
  ImportedEntries imported;
  imported.entries.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    const qsizetype place = i + 1;
    if (!array[i].isObject())
      throw MalformedEntryError(name, place, {ErrorKind::NotAnObject, {}});
    const QJsonObject object = array[i].toObject();
    const auto text = [&](const char *member, bool required) {
      const QJsonValue value = object.value(QLatin1StringView(member));
      if (value.isString() || (!required && (value.isUndefined() || value.isNull())))
        return value.toString();
      throw MalformedEntryError(
          name, place,
          {value.isUndefined() ? ErrorKind::MemberMissing : ErrorKind::MemberNotText,
           {QString::fromLatin1(member)}});
    };
    const QString key = text("key", true);
    const auto section = SectionOfKey(key);
    if (!section)
      throw MalformedEntryError(name, place, {ErrorKind::KeyWithoutSection, {Excerpt(key)}});
    Take(imported, {*section, text("original", true), text("translation", false)});
  }
  return imported;
}

} // namespace brenvik::exchange
