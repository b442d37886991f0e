// The one error type of the core: a failure nobody foresaw, as a kind and the data that tells it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <optional>

namespace brenvik {

// What went wrong. A failure names what could not be done; a reason, set inside a failure,
// says why. The data each needs is listed beside it, in the order it is given.
enum class ErrorKind : std::uint8_t {
  // Failures.
  CannotOpen,               // path; the system's error
  CannotWrite,              // path; the system's error
  CannotMakeFolder,         // path
  StreamRead,               //
  OutOfMemory,              //
  CannotReadJar,            // jar; reason
  CannotReadEntry,          // entry, jar; reason
  MalformedLine,            // file, line; reason
  MalformedEntry,           // file, entry number (from 1); reason
  PoCannotHoldNul,          // key, section
  XliffCannotHoldCharacter, // section, code point (hexadecimal)
  UnknownExchangeType,      // path
  TextOver4GiB,             //
  AppearedMeanwhile,        // path
  PackHoldsNoEntries,       // file
  UndecodedNotWritten,      // file, line numbers, encoding
  MetadataPassedOver,       // jar, metadata file (its entry name); reason

  // Why a jar or one of its entries cannot be read.
  NotZip,                // jar
  ZipInconsistent,       //
  ReadFailed,            // the system's error
  MultiDiskZip,          //
  UnsafeEntryName,       //
  JarCannotOpen,         //
  ZlibDataError,         //
  ZlibOutOfMemory,       //
  ZlibOther,             // zlib's own text
  Bzip2OutOfMemory,      //
  Bzip2DataInvalid,      //
  EntryOverLimit,        // inflated size, limit
  EntryOverRatio,        // ratio
  EntryEncrypted,        //
  MethodNotSupported,    //
  CrcMismatch,           //
  EntryEndsEarly,        // declared size
  EntryInflatesPastSize, // declared size
  NestedTooDeep,         // depth

  // Why an exchange file is malformed.
  ParserMessage,            // the parser's own text (JSON, XML)
  NotParaTranzArray,        //
  NotAnObject,              //
  MemberMissing,            // member
  MemberNotText,            // member
  KeyWithoutSection,        // key
  CsvQuoteInsideField,      //
  CsvQuoteNeverClosed,      //
  CsvTextAfterQuote,        //
  CsvNoHeaderRow,           //
  CsvHeaderLacksColumn,     // column
  CsvTooFewFields,          // fields, fields needed
  PoStringWithoutKeyword,   //
  PoKeywordNotMsgstr,       // keyword
  PoPluralWithoutMsgid,     //
  PoMsgstrWithoutMsgid,     //
  PoSecondMsgstr,           //
  PoUnknownKeyword,         // word
  PoEndsBeforeMsgstr,       // line of the msgid
  PoQuoteExpected,          //
  PoStringNotClosed,        //
  PoHexEscapeEmpty,         //
  PoUnknownEscape,          // character
  PoTextAfterQuote,         //
  PoUnknownCharset,         // charset
  XliffWrongRoot,           // element
  XliffFileWithoutOriginal, //
  XliffUnitOutsideFile,     //
  XliffNoDocument,          //
  XliffEncodingNotRead,     // encoding
  XliffUnitWithoutSource,   //
  XliffUnknownPlaceholder,  // the placeholder's character type

  // Why a mod's metadata file is passed over. The TOML reader's reasons give the line first.
  MetadataJsonError,          // the JSON parser's own text, offset
  MetadataNoModId,            //
  MetadataIdNotFileName,      // mod id
  TomlNotUtf8,                // line
  TomlControlInComment,       // line
  TomlTextAfterValue,         // line
  TomlMultiLineKey,           // line
  TomlKeyExpected,            // line
  TomlKeyTooLong,             // line, most parts
  TomlHeaderNotClosed,        // line
  TomlNotTableArray,          // line, key
  TomlTableTwice,             // line, key
  TomlNotTable,               // line, key
  TomlEqualsExpected,         // line
  TomlCannotExtend,           // line, key
  TomlKeyTwice,               // line, key
  TomlNestedTooDeep,          // line, most levels
  TomlArrayPunctuation,       // line
  TomlInlineTablePunctuation, // line
  TomlStringNotClosed,        // line
  TomlControlInString,        // line
  TomlMultiLineNotClosed,     // line
  TomlUnknownEscape,          // line, character
  TomlBadUnicodeEscape,       // line, "u" or "U"
  TomlDateTime,               // line
  TomlValueExpected,          // line
  TomlNotAValue,              // line, text
  TomlNumberOutOfRange,       // line, number
};

// The last kind, for going through them all.
inline constexpr ErrorKind kLastErrorKind = ErrorKind::TomlNumberOutOfRange;

// One case of ErrorKind with its data: paths and names as shown, numbers in decimal, and the
// system's error number where the kind has one.
struct ErrorCase {
  ErrorKind kind = ErrorKind::StreamRead;
  QStringList data;
  int systemError = 0;
};

// An unforeseen failure (a file that cannot be opened or read, a pack that cannot be written).
// It carries what happened, not wording: each front end words it at its handler or command
// boundary (the command line by message(), the windows in their own language).
class Error : public std::exception {
public:
  explicit Error(ErrorKind kind, QStringList data = {}, int systemError = 0);
  // A failure for the reason `reason`.
  Error(ErrorKind kind, QStringList data, ErrorCase reason);

  const ErrorCase &failure() const noexcept { return failure_; }
  const std::optional<ErrorCase> &reason() const noexcept { return reason_; }
  ErrorKind kind() const noexcept { return failure_.kind; }

  // The English message, as the command line prints it.
  QString message() const;
  const char *what() const noexcept override { return utf8_.constData(); }

private:
  ErrorCase failure_;
  std::optional<ErrorCase> reason_;
  QByteArray utf8_;
};

// A kind's wording: its data are %1, %2… in order, then the worded reason and the system's text
// for its error, each where the kind has one.
using ErrorWording = QString (*)(ErrorKind kind);

// `error` worded by `wording`, reason and system text filled in; placeholders are filled in one
// pass, so a path holding "%2" stays as it is.
QString WordError(const Error &error, ErrorWording wording);

// "Cannot open file "<path>". <system text>" for an open that failed with errno `err`.
Error OpenError(const QString &displayPath, int err);

// "Unable to write to <path>", and on a second line the system's text for errno `err`.
Error WriteError(const QString &displayPath, int err);

// The system's text for errno `err` (on Windows also for the system's own codes that errno has
// no value for, which the platform layer passes on as errno values of their own).
QString SystemErrorText(int err);

} // namespace brenvik
