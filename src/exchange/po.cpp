// gettext PO: msgctxt the section, msgid the original, msgstr the translation. Written as the
// gettext library writes it without line wrapping (the tests hold the two side by side); read by
// a parser of the PO grammar that names the line of any fault.
#include "exchange/formats.h"

#include "platform/utf8.h"
#include "text/text_encoding.h"

#include <QStringDecoder>
#include <cctype>
#include <optional>

namespace brenvik::exchange {
namespace {

QByteArray Header(const ExchangeLanguages &languages) {
  QString language = languages.target;
  language.replace(u'-', u'_'); // gettext names "zh_CN" where XLIFF names "zh-CN"
  return "Project-Id-Version: \n"
         "Language: " +
         language.toUtf8() +
         "\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n";
}

QByteArray CText(const QString &text, const PackEntry &entry) {
  if (text.contains(QChar(0)))
    throw Error(ErrorKind::PoCannotHoldNul, {Excerpt(entry.key), Excerpt(entry.section)});
  return text.toUtf8();
}

// Appends one quoted line: the bytes with gettext's escapes (other control characters stay as
// they are, as gettext writes them).
void AppendQuoted(QByteArray &out, QByteArrayView text) {
  out += '"';
  qsizetype run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char *escape = nullptr;
    switch (c) {
    case '"':
      escape = "\\\"";
      break;
    case '\\':
      escape = "\\\\";
      break;
    case '\n':
      escape = "\\n";
      break;
    case '\r':
      escape = "\\r";
      break;
    case '\t':
      escape = "\\t";
      break;
    case '\a':
      escape = "\\a";
      break;
    case '\b':
      escape = "\\b";
      break;
    case '\f':
      escape = "\\f";
      break;
    case '\v':
      escape = "\\v";
      break;
    default:
      continue;
    }
    out.append(text.data() + run, i - run);
    out += escape;
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
  out += "\"\n";
}

// Appends `keyword "text"`. As gettext writes it, a text with a line break before its end starts
// with an empty string and continues with one line per line of the text. Long lines are not
// wrapped: every PO reader joins the strings alike, and a line per text keeps a search simple.
void AppendField(QByteArray &out, const char *keyword, QByteArrayView text) {
  out += keyword;
  out += ' ';
  const qsizetype inner = text.isEmpty() ? -1 : text.first(text.size() - 1).indexOf('\n');
  if (inner < 0) {
    AppendQuoted(out, text);
    return;
  }
  out += "\"\"\n";
  for (qsizetype start = 0; start < text.size();) {
    const qsizetype end = text.indexOf('\n', start);
    const qsizetype next = end < 0 ? text.size() : end + 1;
    AppendQuoted(out, text.sliced(start, next - start));
    start = next;
  }
}

} // namespace

QByteArray FormatPo(const QList<PackEntry> &entries, const ExchangeLanguages &languages,
                    const ExchangeMarks &marks) {
  QByteArray out;
  out.reserve(entries.size() * 120);
  AppendField(out, "msgid", "");
  AppendField(out, "msgstr", Header(languages));
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const PackEntry &entry = entries[i];
    out += '\n';
    if (!entry.value.isEmpty() && marks.needsReview.contains(i))
      out += "#, fuzzy\n";
    AppendField(out, "msgctxt", CText(entry.section, entry));
    AppendField(out, "msgid", CText(entry.key, entry));
    AppendField(out, "msgstr", CText(entry.value, entry));
  }
  return out;
}

namespace {

// One message as the parser gathers it: raw bytes, decoded once the charset is known.
struct RawMessage {
  std::optional<QByteArray> context;
  std::optional<QByteArray> id;
  std::optional<QByteArray> str; // msgstr, or msgstr[0] of a plural message
  bool fuzzy = false;
  qsizetype line = 0;
};

class PoReader {
public:
  PoReader(const QByteArray &bytes, const QString &name) : bytes_(bytes), name_(name) {}

  ImportedEntries read() {
    imported_.encoding = QStringLiteral("UTF-8");
    // A byte-order mark is not part of PO, but editors on Windows add one.
    pos_ = bytes_.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    RawMessage message;
    QByteArray *last = nullptr; // the string that a continuation line extends
    bool fuzzyFlag = false;
    while (nextLine()) {
      const QByteArrayView line = line_;
      qsizetype i = 0;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
      if (i == line.size())
        continue;
      if (line[i] == '#') {
        if (message.str) {
          finish(message);
          last = nullptr;
        }
        if (line.sliced(i).startsWith("#,") && line.sliced(i + 2).contains("fuzzy"))
          fuzzyFlag = true;
        if (line.sliced(i).startsWith("#~")) {
          last = nullptr; // an obsolete message is only a comment here
          fuzzyFlag = false;
        }
        continue;
      }
      if (line[i] == '"') {
        if (!last)
          fail({ErrorKind::PoStringWithoutKeyword, {}});
        *last += parseString(line, i);
        continue;
      }
      qsizetype end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '"')
        ++end;
      const QByteArrayView keyword = line.sliced(i, end - i);
      if (keyword == "msgctxt" || keyword == "msgid") {
        if (message.str)
          finish(message);
        std::optional<QByteArray> &field = keyword == "msgctxt" ? message.context : message.id;
        if (field || (keyword == "msgctxt" && message.id))
          fail({ErrorKind::PoKeywordNotMsgstr, {QString::fromLatin1(keyword)}});
        if (!message.context && !message.id) {
          message.line = lineNumber_;
          message.fuzzy = fuzzyFlag;
        }
        fuzzyFlag = false;
        field = parseString(line, end);
        last = &*field;
      } else if (keyword == "msgid_plural") {
        if (!message.id || message.str)
          fail({ErrorKind::PoPluralWithoutMsgid, {}});
        plural_ = parseString(line, end);
        last = &plural_;
      } else if (keyword == "msgstr" || keyword.startsWith("msgstr[")) {
        if (!message.id)
          fail({ErrorKind::PoMsgstrWithoutMsgid, {}});
        if (keyword == "msgstr" && message.str)
          fail({ErrorKind::PoSecondMsgstr, {}});
        QByteArray value = parseString(line, end);
        if (!message.str || keyword == "msgstr[0]") {
          message.str = std::move(value);
          last = &*message.str;
        } else {
          other_ = std::move(value); // a further plural form: not part of a pack
          last = &other_;
        }
      } else {
        fail({ErrorKind::PoUnknownKeyword, {Excerpt(keyword)}});
      }
    }
    if (message.id && !message.str)
      fail({ErrorKind::PoEndsBeforeMsgstr, {QString::number(message.line)}});
    if (message.str)
      finish(message);
    return std::move(imported_);
  }

private:
  [[noreturn]] void fail(ErrorCase what) {
    throw MalformedError(name_, lineNumber_, std::move(what));
  }

  bool nextLine() {
    if (pos_ >= bytes_.size())
      return false;
    qsizetype end = bytes_.indexOf('\n', pos_);
    if (end < 0)
      end = bytes_.size();
    line_ = QByteArrayView(bytes_).sliced(pos_, end - pos_);
    if (line_.endsWith('\r'))
      line_.chop(1);
    pos_ = end + 1;
    ++lineNumber_;
    return true;
  }

  // The bytes of the quoted string that the line holds after position `from` (blanks before it
  // and after it allowed), its escapes resolved.
  QByteArray parseString(QByteArrayView line, qsizetype from) {
    qsizetype i = from;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    if (i >= line.size() || line[i] != '"')
      fail({ErrorKind::PoQuoteExpected, {}});
    QByteArray value;
    for (++i;; ++i) {
      if (i >= line.size())
        fail({ErrorKind::PoStringNotClosed, {}});
      const char c = line[i];
      if (c == '"')
        break;
      if (c != '\\') {
        value += c;
        continue;
      }
      if (++i >= line.size())
        fail({ErrorKind::PoStringNotClosed, {}});
      switch (line[i]) {
      case 'n':
        value += '\n';
        break;
      case 't':
        value += '\t';
        break;
      case 'r':
        value += '\r';
        break;
      case 'a':
        value += '\a';
        break;
      case 'b':
        value += '\b';
        break;
      case 'f':
        value += '\f';
        break;
      case 'v':
        value += '\v';
        break;
      case '\\':
        value += '\\';
        break;
      case '"':
        value += '"';
        break;
      case '\'':
        value += '\'';
        break;
      case '?':
        value += '?';
        break;
      case 'x': {
        int code = 0, digits = 0;
        while (i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
               digits < 2) {
          const char digit = line[++i];
          code = code * 16 + (digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10);
          ++digits;
        }
        if (digits == 0)
          fail({ErrorKind::PoHexEscapeEmpty, {}});
        value += char(code);
        break;
      }
      default:
        if (line[i] >= '0' && line[i] <= '7') {
          int code = line[i] - '0';
          for (int digits = 1;
               digits < 3 && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '7';
               ++digits)
            code = code * 8 + (line[++i] - '0');
          value += char(code);
          break;
        }
        fail({ErrorKind::PoUnknownEscape, {QString(QLatin1Char(line[i]))}});
      }
    }
    for (++i; i < line.size(); ++i)
      if (line[i] != ' ' && line[i] != '\t')
        fail({ErrorKind::PoTextAfterQuote, {}});
    return value;
  }

  // The text of a message's string; a place that the charset cannot decode names the
  // message's line.
  QString decode(const QByteArray &bytes, qsizetype line) {
    QString text;
    bool clean;
    if (decoder_) {
      text = decoder_->decode(bytes);
      clean = !decoder_->hasError();
      decoder_->resetState();
    } else {
      clean = AppendDecoded(text, bytes, encoding_);
    }
    QList<qsizetype> &lines = imported_.undecodedLines;
    if (!clean && (lines.isEmpty() || lines.back() != line))
      lines.append(line);
    return text;
  }

  void finish(RawMessage &message) {
    if (!message.context && message.id->isEmpty()) {
      header(*message.str);
    } else {
      PackEntry entry{decode(message.context.value_or(QByteArray()), message.line),
                      decode(*message.id, message.line), decode(*message.str, message.line)};
      if (message.fuzzy && !entry.value.isEmpty()) {
        ++imported_.untranslated; // a fuzzy translation is a guess nobody checked yet
      } else {
        Take(imported_, std::move(entry));
      }
    }
    message = RawMessage();
    plural_.clear();
  }

  // The header names the charset of the messages that follow.
  void header(const QByteArray &text) {
    const qsizetype at = text.indexOf("charset=");
    if (at < 0)
      return;
    qsizetype end = at + 8;
    while (end < text.size() && text[end] != '\n' && text[end] != ';' && text[end] != ' ')
      ++end;
    const QByteArray charset = text.mid(at + 8, end - at - 8).trimmed().toUpper();
    if (charset == "UTF-8" || charset == "CHARSET" || charset == "ASCII")
      return;
    // The Chinese charsets through our own decoder (GB18030 holds the others), the same on
    // every system.
    if (charset == "GB18030" || charset == "GBK" || charset == "GB2312" || charset == "CP936") {
      encoding_ = TextEncoding::Gb18030;
      imported_.encoding = QStringLiteral("GB18030");
      return;
    }
    imported_.encoding = QString::fromLatin1(charset);
    decoder_.emplace(charset.constData());
    if (!decoder_->isValid())
      fail({ErrorKind::PoUnknownCharset, {Excerpt(charset)}});
  }

  const QByteArray &bytes_;
  const QString &name_;
  qsizetype pos_ = 0;
  qsizetype lineNumber_ = 0;
  QByteArrayView line_;
  QByteArray plural_;
  QByteArray other_;
  TextEncoding encoding_ = TextEncoding::Utf8;
  std::optional<QStringDecoder> decoder_; // a charset other than UTF-8 and GB18030
  ImportedEntries imported_;
};

} // namespace

ImportedEntries ParsePo(const QByteArray &bytes, const QString &name) {
  return PoReader(bytes, name).read();
}

} // namespace brenvik::exchange
