// Error construction, the English wording of every kind, and the system's text for an errno.
#include "platform/error.h"

namespace brenvik {

namespace {

// The English wording of each kind, as the command line has always printed it.
QString EnglishWording(ErrorKind kind) {
  // There is no default label, so a compiler that checks switches over enums can warn when a kind
  // is added without its wording. The number in a placeholder is the position of a value in the
  // list WordCase builds, so reordering a kind's data at the place that throws it swaps words here
  // without any compile error.
  switch (kind) {
  case ErrorKind::CannotOpen:
    // The path is the only datum, so the system's text lands at %2. A path "a.jar" with ENOENT
    // reads: Cannot open file "a.jar". followed by the system's words for that errno.
    return QStringLiteral("Cannot open file \"%1\". %2");
  case ErrorKind::CannotWrite:
    return QStringLiteral("Unable to write to %1\n%2");
  case ErrorKind::CannotMakeFolder:
    // The same opening words as CannotWrite but no %2, since HasSystemText leaves this kind out
    // and no system text is appended for it.
    return QStringLiteral("Unable to write to %1");
  case ErrorKind::StreamRead:
    return QStringLiteral("Stream read error");
  case ErrorKind::OutOfMemory:
    return QStringLiteral("Out of memory");
  case ErrorKind::CannotReadJar:
    return QStringLiteral("Cannot read \"%1\": %2");
  case ErrorKind::CannotReadEntry:
    // Entry and jar take %1 and %2, which pushes the worded reason to %3; in CannotReadJar, with
    // one datum, the reason is %2.
    return QStringLiteral("Cannot read \"%1\" in \"%2\": %3");
  case ErrorKind::MalformedLine:
    return QStringLiteral("Malformed file \"%1\", line %2: %3");
  case ErrorKind::MalformedEntry:
    return QStringLiteral("Malformed file \"%1\", entry %2: %3");
  case ErrorKind::PoCannotHoldNul:
    return QStringLiteral(
        "The entry \"%1\" of [%2] holds the character U+0000, which a PO file cannot hold");
  case ErrorKind::XliffCannotHoldCharacter:
    return QStringLiteral("The section \"%1\" holds the character U+%2, which XLIFF cannot hold "
                          "in a file name");
  case ErrorKind::UnknownExchangeType:
    return QStringLiteral("Unknown file type \"%1\": use .json (ParaTranz), .csv, .xlf or .xliff "
                          "(XLIFF 1.2), or .po (gettext)");
  case ErrorKind::TextOver4GiB:
    return QStringLiteral("A text of a pack is larger than 4 GiB");
  case ErrorKind::AppearedMeanwhile:
    return QStringLiteral("%1: appeared meanwhile, kept as it is");
  case ErrorKind::PackHoldsNoEntries:
    return QStringLiteral("%1: the pack holds no entries (is it a language pack?)");
  case ErrorKind::UndecodedNotWritten:
    return QStringLiteral("%1: %2: bytes that are not %3 (read as U+FFFD); not written: the pack "
                          "would keep U+FFFD in their place");
  case ErrorKind::MetadataPassedOver:
    return QStringLiteral("%1!/%2: %3; passed over");
  case ErrorKind::NotZip:
    // The jar that comes with this kind has no placeholder here. FillIn ignores data that no
    // placeholder asks for, so another wording function is free to show it.
    return QStringLiteral("Not a zip archive");
  case ErrorKind::ZipInconsistent:
    return QStringLiteral("Zip archive inconsistent");
  case ErrorKind::ReadFailed:
    // With no data of its own, the system's text is the first value and so %1. Set as the reason
    // of CannotReadJar, the finished sentence becomes that failure's %2.
    return QStringLiteral("Read error: %1");
  case ErrorKind::MultiDiskZip:
    return QStringLiteral("Multi-disk zip archives not supported");
  case ErrorKind::UnsafeEntryName:
    return QStringLiteral("an entry name may not be absolute or contain \"..\"");
  case ErrorKind::JarCannotOpen:
    return QStringLiteral("Can't open file");
  case ErrorKind::ZlibDataError:
    return QStringLiteral("Zlib error: data error");
  case ErrorKind::ZlibOutOfMemory:
    return QStringLiteral("Zlib error: insufficient memory");
  case ErrorKind::ZlibOther:
    return QStringLiteral("Zlib error: %1");
  case ErrorKind::Bzip2OutOfMemory:
    return QStringLiteral("Malloc failure");
  case ErrorKind::Bzip2DataInvalid:
    return QStringLiteral("Compressed data invalid");
  case ErrorKind::EntryOverLimit:
    return QStringLiteral("the entry would inflate to %1 bytes, more than the limit of %2");
  case ErrorKind::EntryOverRatio:
    return QStringLiteral("the entry would inflate to more than %1 times its stored size");
  case ErrorKind::EntryEncrypted:
    return QStringLiteral("No password provided");
  case ErrorKind::MethodNotSupported:
    return QStringLiteral("Compression method not supported");
  case ErrorKind::CrcMismatch:
    return QStringLiteral("CRC error");
  case ErrorKind::EntryEndsEarly:
    return QStringLiteral("the entry ends before its declared size of %1 bytes");
  case ErrorKind::EntryInflatesPastSize:
    return QStringLiteral("the entry inflates past its declared size of %1 bytes");
  case ErrorKind::NestedTooDeep:
    return QStringLiteral("jars nested more than %1 deep are not read");
  case ErrorKind::ParserMessage:
    // The parser's text passes through whole; a "%1" inside it is not expanded, because FillIn
    // never scans what it inserts.
    return QStringLiteral("%1");
  case ErrorKind::NotParaTranzArray:
    return QStringLiteral("not an array of entries as ParaTranz writes it");
  case ErrorKind::NotAnObject:
    return QStringLiteral("not an object");
  case ErrorKind::MemberMissing:
    return QStringLiteral("\"%1\" is missing");
  case ErrorKind::MemberNotText:
    return QStringLiteral("\"%1\" is not a text");
  case ErrorKind::KeyWithoutSection:
    return QStringLiteral("the key \"%1\" does not begin with a section and \":\"");
  case ErrorKind::CsvQuoteInsideField:
    return QStringLiteral("a quote inside a field that does not begin with one");
  case ErrorKind::CsvQuoteNeverClosed:
    return QStringLiteral("a quoted field that is never closed");
  case ErrorKind::CsvTextAfterQuote:
    return QStringLiteral("text after the closing quote of a field");
  case ErrorKind::CsvNoHeaderRow:
    return QStringLiteral("no header row");
  case ErrorKind::CsvHeaderLacksColumn:
    return QStringLiteral(
        "the header row has no column \"%1\" (it needs section, original and translation)");
  case ErrorKind::CsvTooFewFields:
    return QStringLiteral("%1 fields where the header names %2");
  case ErrorKind::PoStringWithoutKeyword:
    return QStringLiteral("a string that continues no keyword");
  case ErrorKind::PoKeywordNotMsgstr:
    return QStringLiteral("%1 where a msgstr should be");
  case ErrorKind::PoPluralWithoutMsgid:
    return QStringLiteral("msgid_plural without a msgid before it");
  case ErrorKind::PoMsgstrWithoutMsgid:
    return QStringLiteral("msgstr without a msgid before it");
  case ErrorKind::PoSecondMsgstr:
    return QStringLiteral("a second msgstr for one msgid");
  case ErrorKind::PoUnknownKeyword:
    return QStringLiteral("\"%1\" is no PO keyword");
  case ErrorKind::PoEndsBeforeMsgstr:
    return QStringLiteral("the file ends before the msgstr of the msgid on line %1");
  case ErrorKind::PoQuoteExpected:
    return QStringLiteral("a quoted string should follow");
  case ErrorKind::PoStringNotClosed:
    return QStringLiteral("a string that the line does not close");
  case ErrorKind::PoHexEscapeEmpty:
    return QStringLiteral("\\x without hexadecimal digits");
  case ErrorKind::PoUnknownEscape:
    // The doubled backslash is one character in the text. FillIn gives backslashes no meaning, so
    // the %1 after it is still replaced: for the character q the result ends in \q.
    return QStringLiteral("an unknown escape \\%1");
  case ErrorKind::PoTextAfterQuote:
    return QStringLiteral("text after the closing quote");
  case ErrorKind::PoUnknownCharset:
    return QStringLiteral("the charset \"%1\" is not known");
  case ErrorKind::XliffWrongRoot:
    return QStringLiteral("not an XLIFF document (its root is <%1>)");
  case ErrorKind::XliffFileWithoutOriginal:
    return QStringLiteral("a <file> without its \"original\" (the section)");
  case ErrorKind::XliffUnitOutsideFile:
    return QStringLiteral("a <trans-unit> outside a <file>");
  case ErrorKind::XliffNoDocument:
    return QStringLiteral("no XLIFF document");
  case ErrorKind::XliffEncodingNotRead:
    return QStringLiteral("the encoding \"%1\" is not read (XLIFF files are UTF-8 or UTF-16)");
  case ErrorKind::XliffUnitWithoutSource:
    return QStringLiteral("a <trans-unit> without <source>");
  case ErrorKind::XliffUnknownPlaceholder:
    return QStringLiteral("a placeholder of an unknown character \"%1\"");
  case ErrorKind::MetadataJsonError:
    return QStringLiteral("%1 at offset %2");
  case ErrorKind::MetadataNoModId:
    return QStringLiteral("no mod id");
  case ErrorKind::MetadataIdNotFileName:
    return QStringLiteral("the mod id \"%1\" is no plain file name");
  case ErrorKind::TomlNotUtf8:
    // In the TOML wordings the line number is always %1, and whatever else the kind names follows
    // as %2.
    return QStringLiteral("line %1: the text is not UTF-8");
  case ErrorKind::TomlControlInComment:
    return QStringLiteral("line %1: a control character in a comment");
  case ErrorKind::TomlTextAfterValue:
    return QStringLiteral("line %1: unexpected text after the value");
  case ErrorKind::TomlMultiLineKey:
    return QStringLiteral("line %1: a multi-line string as a key");
  case ErrorKind::TomlKeyExpected:
    return QStringLiteral("line %1: a key was expected");
  case ErrorKind::TomlKeyTooLong:
    return QStringLiteral("line %1: a key of more than %2 parts");
  case ErrorKind::TomlHeaderNotClosed:
    return QStringLiteral("line %1: a header without its closing bracket");
  case ErrorKind::TomlNotTableArray:
    return QStringLiteral("line %1: \"%2\" is not an array of tables");
  case ErrorKind::TomlTableTwice:
    return QStringLiteral("line %1: the table \"%2\" is defined twice");
  case ErrorKind::TomlNotTable:
    return QStringLiteral("line %1: \"%2\" is not a table");
  case ErrorKind::TomlEqualsExpected:
    return QStringLiteral("line %1: \"=\" was expected after the key");
  case ErrorKind::TomlCannotExtend:
    return QStringLiteral("line %1: \"%2\" cannot be extended");
  case ErrorKind::TomlKeyTwice:
    return QStringLiteral("line %1: the key \"%2\" is given twice");
  case ErrorKind::TomlNestedTooDeep:
    return QStringLiteral("line %1: values nested more than %2 deep");
  case ErrorKind::TomlArrayPunctuation:
    return QStringLiteral("line %1: \",\" or \"]\" was expected in an array");
  case ErrorKind::TomlInlineTablePunctuation:
    return QStringLiteral("line %1: \",\" or \"}\" was expected in an inline table");
  case ErrorKind::TomlStringNotClosed:
    return QStringLiteral("line %1: a string without its closing quote");
  case ErrorKind::TomlControlInString:
    return QStringLiteral("line %1: a control character in a string");
  case ErrorKind::TomlMultiLineNotClosed:
    return QStringLiteral("line %1: a string without its closing quotes");
  case ErrorKind::TomlUnknownEscape:
    return QStringLiteral("line %1: an unknown escape \\%2");
  case ErrorKind::TomlBadUnicodeEscape:
    return QStringLiteral("line %1: a bad \\%2 escape");
  case ErrorKind::TomlDateTime:
    return QStringLiteral("line %1: dates and times are not read");
  case ErrorKind::TomlValueExpected:
    return QStringLiteral("line %1: a value was expected");
  case ErrorKind::TomlNotAValue:
    return QStringLiteral("line %1: \"%2\" is no value");
  case ErrorKind::TomlNumberOutOfRange:
    return QStringLiteral("line %1: the number %2 is out of range");
  }
  // Reached only by a value that is no enumerator, such as a number cast to ErrorKind. The empty
  // wording makes FillIn return an empty message instead of failing.
  return {};
}

// Whether the kind's wording ends with the system's text for its error.
bool HasSystemText(ErrorKind kind) {
  // This list must agree with the wordings: a kind whose wording expects the system's text but is
  // missing here would print its last placeholder literally, and a kind listed without such a
  // placeholder would lose the text silently.
  return kind == ErrorKind::CannotOpen || kind == ErrorKind::CannotWrite ||
         kind == ErrorKind::ReadFailed;
}

// Copies the wording from left to right and puts data[n-1] in place of %n. Inserted text goes
// straight to the output and is never looked at again: the path "a%2b" in CannotOpen comes out as
// "a%2b", while the wording's own %2 still gets the system's text. Chained QString::arg calls
// would replace the marker inside the path as well.
QString FillIn(QStringView wording, const QStringList &data) {
  QString out;
  // Room for the wording alone; the string grows by itself when the inserted data are longer than
  // their placeholders.
  out.reserve(wording.size());
  for (qsizetype i = 0; i < wording.size(); ++i) {
    const QChar c = wording[i];
    // The bound on i + 1 comes before the look at the next character, so a "%" at the very end is
    // copied as it is. Just one digit from 1 to 9 counts: "%0" and "%%" stay literal, and "%12"
    // means %1 followed by a "2", which limits a wording to nine values.
    if (c == u'%' && i + 1 < wording.size() && wording[i + 1] >= u'1' && wording[i + 1] <= u'9') {
      const qsizetype n = wording[i + 1].unicode() - u'1';
      // A placeholder without a value falls through to the plain copy below and stays visible in
      // the message, rather than reading past the end of the list.
      if (n < data.size()) {
        out += data[n];
        // Steps over the digit, and the loop's own increment steps over the "%". For "%1: x" the
        // next character read is the colon.
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// Words one case by extending its data to the full list of values. `hasReason` is separate from
// the text so that a reason whose wording is empty still takes its position and the values after
// it do not move up.
QString WordCase(const ErrorCase &c, const QString &reason, bool hasReason, ErrorWording wording) {
  // A copy, since the values appended below belong to this one wording and the case must stay
  // unchanged for the next call.
  QStringList data = c.data;
  if (hasReason)
    data.append(reason);
  // The stored number is turned into text here, at wording time, so errno may have changed since
  // the failure. For other kinds systemError is not consulted, and its default 0 never shows up as
  // a message.
  if (HasSystemText(c.kind))
    data.append(SystemErrorText(c.systemError));
  return FillIn(wording(c.kind), data);
}

} // namespace

// Members are initialized in the order the class declares them, and utf8_ is declared last:
// message() reads failure_ and reason_, so both must be complete before it runs. Moving utf8_ up
// in the class would read unconstructed members.
Error::Error(ErrorKind kind, QStringList data, int systemError)
    : failure_{kind, std::move(data), systemError}, utf8_(message().toUtf8()) {}

// The failure's own system error is set to 0, so a kind that HasSystemText accepts does not belong
// here as the failure. As the reason it works, because the reason carries its own number.
Error::Error(ErrorKind kind, QStringList data, ErrorCase reason)
    : failure_{kind, std::move(data), 0}, reason_(std::move(reason)), utf8_(message().toUtf8()) {}

// Worded anew at each call, whereas what() returns the bytes stored at construction, which live as
// long as the object and need no allocation in a noexcept function.
QString Error::message() const { return WordError(*this, EnglishWording); }

// Works from the inside out: the reason is worded first and then handed to the failure as one
// value. CannotReadEntry with {"a.json", "m.jar"} and the reason CrcMismatch gives: Cannot read
// "a.json" in "m.jar": CRC error.
QString WordError(const Error &error, ErrorWording wording) {
  const std::optional<ErrorCase> &reason = error.reason();
  // The same `wording` serves both parts, so a message never mixes languages. An ErrorCase holds
  // no reason of its own, hence the false: the nesting ends after one level.
  const QString reasonText = reason ? WordCase(*reason, {}, false, wording) : QString();
  return WordCase(error.failure(), reasonText, reason.has_value(), wording);
}

// Builds the error and leaves the throw to the caller. `err` is kept as a number, so a front end
// can word it later in its own language.
Error OpenError(const QString &displayPath, int err) {
  return Error(ErrorKind::CannotOpen, {displayPath}, err);
}

Error WriteError(const QString &displayPath, int err) {
  return Error(ErrorKind::CannotWrite, {displayPath}, err);
}

} // namespace brenvik
