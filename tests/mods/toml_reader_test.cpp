// The TOML reader against Python's tomllib over one table of documents: both read each alike,
// or both refuse it.
#include "mods/toml_reader.h"
#include "support/regex_reference.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace brenvik {
namespace {

// What the reader refused, as the command line words it.
std::string Said(const ErrorCase &error) {
  return Error(error.kind, error.data).message().toStdString();
}

// True when `error` names a line of `document` first.
bool IsLineOf(const ErrorCase &error, QByteArrayView document) {
  bool number = false;
  const int line = error.data.value(0).toInt(&number);
  return number && line >= 1 && line <= document.count('\n') + 1;
}

// What the documents of the mods.toml kind use, and what a mistyped one gets wrong.
const char *const kDocuments[] = {
    // The shape of a mod's metadata.
    "modLoader=\"javafml\"\nloaderVersion=\"[47,)\"\nlicense='MIT'\n"
    "[[mods]]\nmodId=\"examplemod\"\nversion=\"${file.jarVersion}\"\ndisplayName=\"Example Mod\"\n"
    "description='''\nA mod.\nTwo lines.\n'''\n"
    "[[dependencies.examplemod]]\n    modId=\"forge\"\n    mandatory=true\n"
    "    versionRange=\"[47,)\"\n    ordering=\"NONE\"\n    side=\"BOTH\"\n",
    "[[mods]]\nmodId='a'\n[[mods]]\nmodId='b'\n[[mods]] # the third\nmodId=\"c\"\n",
    "# comment only\n\n   \n",
    "",
    "a = 1\r\nb = 'x'\r\n",
    // Keys.
    "\"quoted key\" = 1\n'literal key' = 2\nbare-key_1 = 3\n",
    "a.b.c = 1\na.b.d = 2\n",
    "a . b = 1\n",
    "[a.b]\nc = 1\n[a]\nd = 2\n",
    "[ a . \"b c\" ]\nx = 1\n",
    "1234 = 'numeric key'\n",
    // Strings.
    "s = \"tab\\tquote\\\" back\\\\ \\u00e9 \\U0001F600 \\b\\f\\r\\n\"\n",
    "s = 'C:\\path\\no escapes'\n",
    "s = \"\"\"\nfirst\nsecond\"\"\"\n",
    "s = \"\"\"one \\\n    two \\\n\n    three\"\"\"\n",
    "s = \"\"\"quotes \"\" inside\"\"\"\"\"\n",
    "s = '''literal ''' \n",
    "s = '''two ''quotes'' '''\n",
    "s = '''ends in quotes'''''\n",
    "s = \"中文 text\"\n",
    "\"\" = 'an empty key'\nk = \"\\u0000 nul\"\n",
    "e1 = \ne2 = \"\"\"\"\"\"\ne3 = \"\"\ne4 = ''\n",
    "s = \"\"\"\\\n\"\"\"\n",
    "[[mods]]   \t# trailing blanks\nmodId   =   \"x\"   # and a comment\n",
    // Numbers and booleans.
    "i = [0, +17, -5, 1_000, 0xDEAD_beef, 0o755, 0b1101]\n",
    "f = [1.5, -0.25, 5e+22, 1e06, -2E-2, 6.626e-34, 9_224.617_445]\n",
    "f = [inf, +inf, -inf, nan]\n",
    "t = true\nf = false\n",
    // Arrays and inline tables.
    "a = [\n  'x', # one\n  \"y\",\n]\n",
    "a = [ [1, 2], ['a'], [] ]\n",
    "t = { name = 'x', dotted.key = 1, inner = { y = 2 } }\n",
    "e = {}\n",
    ("[[fruit]]\nname = 'apple'\n[fruit.physical]\ncolor = 'red'\n[[fruit.variety]]\nname = 'red'\n"
     "[[fruit]]\nname = 'banana'\n"), // one document on two lines
    // Refused.
    "a = 1\na = 2\n",
    "[a]\n[a]\n",
    "[a]\nb = 1\n[a.b]\n",
    "a.b = 1\n[a.b]\n",
    "a = [1]\n[[a]]\n",
    "[[a]]\n[a]\n",
    "a = 'unterminated\n",
    "a = \"bad \\q escape\"\n",
    "a = \"\\uD800\"\n",
    "a = 1 2\n",
    "a = \n",
    "= 1\n",
    "a = 01\n",
    "a = 1__0\n",
    "a = _1\n",
    "a = 1.\n",
    "a = .5\n",
    "a = 0x\n",
    "a = +0x10\n",
    "a = [1, 2\n",
    "a = [1,,2]\n",
    "t = { a = 1, }\n",
    "t = { a = 1\n}\n",
    "t = { a = 1 }\nt.b = 2\n",
    "t = { a = { b = 1 } }\n[t.a]\n",
    "a = True\n",
    "[a\n",
    "[[a]\n",
    "key\n",
    "a = \"\"\"never closed\n",
    "a = 'tab\x01control'\n",
    "a = 1 # control \x01 in a comment\n",
    "\"\"\"multi\"\"\" = 1\n",
    "a = \"line\rbreak\"\n",
    "a = 1\rb = 2\n",
    "[a]b = 1\n",
    "a = [1 2]\n",
};

QJsonValue Canonical(const QCborValue &value) {
  if (value.isBool())
    return QJsonObject{{QStringLiteral("b"), value.toBool()}};
  if (value.isInteger())
    return QJsonObject{{QStringLiteral("i"), QString::number(value.toInteger())}};
  if (value.isDouble()) {
    const double d = value.toDouble();
    if (std::isnan(d))
      return QJsonObject{{QStringLiteral("f"), QStringLiteral("nan")}};
    if (std::isinf(d))
      return QJsonObject{
          {QStringLiteral("f"), d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf")}};
    return QJsonObject{{QStringLiteral("f"), d}};
  }
  if (value.isString())
    return QJsonObject{{QStringLiteral("s"), value.toString()}};
  if (value.isArray()) {
    QJsonArray array;
    for (const QCborValue &item : value.toArray())
      array.append(Canonical(item));
    return array;
  }
  QJsonObject object;
  const QCborMap map = value.toMap();
  for (auto it = map.begin(); it != map.end(); ++it)
    object.insert(it.key().toString(), Canonical(it.value()));
  return object;
}

// tomllib's reading of every document, in order.
QJsonArray Reference() {
  QJsonArray documents;
  for (const char *document : kDocuments)
    documents.append(QString::fromUtf8(document));
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral(BRENVIK_TOML_REFERENCE)});
  python.write(QJsonDocument(documents).toJson());
  python.closeWriteChannel();
  EXPECT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

TEST(TomlReader, ReadsEachDocumentAsTomllibDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "Python, the reference, is the build machine's and does not run under Wine; "
                  "the reader is the same code on every system";
#endif
  const QJsonArray expected = Reference();
  ASSERT_EQ(expected.size(), static_cast<qsizetype>(std::size(kDocuments)));
  for (qsizetype i = 0; i < expected.size(); ++i) {
    const char *document = kDocuments[i];
    ErrorCase error;
    const std::optional<QCborMap> read = ReadToml(document, &error);
    const QJsonObject reference = expected[i].toObject();
    if (reference.contains(QStringLiteral("error"))) {
      EXPECT_FALSE(read) << "accepted what tomllib refuses ("
                         << reference[QStringLiteral("error")].toString().toStdString() << "):\n"
                         << document;
      if (!read) {
        EXPECT_TRUE(IsLineOf(error, document)) << Said(error);
      }
      continue;
    }
    ASSERT_TRUE(read) << Said(error) << "\n" << document;
    EXPECT_EQ(Canonical(*read), expected[i])
        << document << "\nread:\n"
        << QJsonDocument(Canonical(*read).toObject()).toJson().toStdString();
  }
}

TEST(TomlReader, NamesWhatIsWrongAndItsLine) {
  const struct {
    QByteArray text;
    ErrorKind kind;
    QStringList data; // the line, then what the kind names
  } cases[] = {
      {"a = '\xff'\n", ErrorKind::TomlNotUtf8, {"1"}},
      {"a = 1\n# bad \x01 here\n", ErrorKind::TomlControlInComment, {"2"}},
      {"a = 1 2\n", ErrorKind::TomlTextAfterValue, {"1"}},
      {"\"\"\"a\"\"\" = 1\n", ErrorKind::TomlMultiLineKey, {"1"}},
      {"x = 1\n= 1\n", ErrorKind::TomlKeyExpected, {"2"}},
      {QByteArray("a.").repeated(100) + "a = 1\n", ErrorKind::TomlKeyTooLong, {"1", "64"}},
      {"[mods\n", ErrorKind::TomlHeaderNotClosed, {"1"}},
      {"a = 1\n[[a]]\n", ErrorKind::TomlNotTableArray, {"2", "a"}},
      {"[a]\n[a]\n", ErrorKind::TomlTableTwice, {"2", "a"}},
      {"a = 1\n[a.b]\n", ErrorKind::TomlNotTable, {"2", "a"}},
      {"a 1\n", ErrorKind::TomlEqualsExpected, {"1"}},
      {"a = 1\na.b = 2\n", ErrorKind::TomlCannotExtend, {"2", "a"}},
      {"[[mods]]\nmodId='x'\nmodId='y'\n", ErrorKind::TomlKeyTwice, {"3", "modId"}},
      // A key in quotes may be empty, or look like a placeholder: it is named as it is.
      {"'' = 1\n'' = 2\n", ErrorKind::TomlKeyTwice, {"2", ""}},
      {"'%1' = 1\n'%1' = 2\n", ErrorKind::TomlKeyTwice, {"2", "%1"}},
      {"a = " + QByteArray(100, '[') + "\n", ErrorKind::TomlNestedTooDeep, {"1", "64"}},
      {"a = [1 2]\n", ErrorKind::TomlArrayPunctuation, {"1"}},
      {"a = {b = 1 c = 2}\n", ErrorKind::TomlInlineTablePunctuation, {"1"}},
      {"a = 'x\n", ErrorKind::TomlStringNotClosed, {"1"}},
      {"a = \"x\x01\"\n", ErrorKind::TomlControlInString, {"1"}},
      {"a = '''x\ny\n", ErrorKind::TomlMultiLineNotClosed, {"3"}},
      {"a = \"\\q\"\n", ErrorKind::TomlUnknownEscape, {"1", "q"}},
      {"a = \"\\u12\"\n", ErrorKind::TomlBadUnicodeEscape, {"1", "u"}},
      // Dates are valid TOML that metadata files do not use: refused by name.
      {"d = 1979-05-27\n", ErrorKind::TomlDateTime, {"1"}},
      {"a = 1\nb = 2\n\nc = [1,,]\n", ErrorKind::TomlValueExpected, {"4"}},
      {"a = yes\n", ErrorKind::TomlNotAValue, {"1", "yes"}},
      // Integers beyond 64 bits are refused, as TOML asks (Python's reader keeps them whole).
      {"a = 9223372036854775808\n", ErrorKind::TomlNumberOutOfRange, {"1", "9223372036854775808"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.left(60).toStdString());
    ErrorCase error;
    EXPECT_FALSE(ReadToml(c.text, &error));
    EXPECT_EQ(error.kind, c.kind) << Said(error);
    EXPECT_EQ(error.data, c.data) << Said(error);
  }
}

TEST(TomlReader, PassesOverAByteOrderMarkAndReadsTheLowestInteger) {
  ErrorCase error;
  const std::optional<QCborMap> read = ReadToml("\xEF\xBB\xBFmodId = 'x'\n", &error);
  ASSERT_TRUE(read) << Said(error);
  EXPECT_EQ(read->value(QStringLiteral("modId")).toString(), QStringLiteral("x"));
  EXPECT_TRUE(ReadToml("a = -9223372036854775808\n", &error)) << Said(error);
}

// A number token takes the form its regular expressions gave it: dates and times refused,
// decimal and prefixed integers, floats and inf/nan, anything else no value. At the patterns'
// edges, then on random tokens of the characters a number token is read from.
TEST(TomlReader, NumberTokensTakeTheFormsOfTheirRegularExpressions) {
  using test::TomlForm;
  // The form of the value of "v = <token>" as the reader gives it; a number out of range is of
  // the form its pattern gave, which the reference cannot tell apart: `expected` decides it.
  const auto formRead = [](const QString &token, TomlForm expected) {
    ErrorCase error;
    const std::optional<QCborMap> read = ReadToml(("v = " + token + "\n").toUtf8(), &error);
    if (!read) {
      if (error.kind == ErrorKind::TomlDateTime)
        return TomlForm::DateOrTime;
      if (error.kind == ErrorKind::TomlNumberOutOfRange && expected != TomlForm::None)
        return expected;
      return TomlForm::None;
    }
    const QCborValue value = read->value(QStringLiteral("v"));
    const bool prefixed =
        token.size() > 1 && token[0] == u'0' && QStringView(u"xob").contains(token[1]);
    if (value.isInteger())
      return prefixed ? TomlForm::Prefixed : TomlForm::Decimal;
    if (value.isDouble())
      return token.endsWith(u"inf") || token.endsWith(u"nan") ? TomlForm::Special : TomlForm::Float;
    return TomlForm::None;
  };
  const char *cases[] = {
      "0",    "-0",    "+12",  "1_000",  "1__0",       "01",        "1_",    "_1",   "0x1F",
      "0X1F", "0x_1",  "0xg",  "+0x1",   "0o78",       "0b102",     "0b1_0", "1.5",  "1.",
      ".5",   "1.5e3", "1e+5", "1E-0_1", "1e",         "1e+",       "0.0",   "00.5", "-inf",
      "+nan", "infx",  "inf",  "nan1",   "1979-05-27", "1979-05-2", "12:30", "1:30", "1234-",
  };
  for (const char *token : cases) {
    const TomlForm expected = test::ReferenceTomlForm(QString::fromLatin1(token));
    EXPECT_EQ(formRead(QString::fromLatin1(token), expected), expected) << token;
  }
  std::mt19937 random(3);
  const QList<QString> pieces = {u"0"_qs,   u"1"_qs,   u"7"_qs,  u"9"_qs,   u"_"_qs,
                                 u"+"_qs,   u"-"_qs,   u"."_qs,  u":"_qs,   u"e"_qs,
                                 u"E"_qs,   u"x"_qs,   u"o"_qs,  u"b"_qs,   u"f"_qs,
                                 u"inf"_qs, u"nan"_qs, u"12"_qs, u"1979"_qs};
  for (int round = 0; round < 30000; ++round) {
    const QString token = test::Pieces(random, pieces, 6);
    const TomlForm expected = test::ReferenceTomlForm(token);
    ASSERT_EQ(formRead(token, expected), expected) << token.toStdString();
  }
}

TEST(TomlReader, RefusesNestingDeepEnoughToExhaustTheStack) {
  // A jar's metadata is outside input: a deep nest must be refused, not crash the modpack run.
  struct Case {
    QByteArray text;
    bool read;
  };
  const Case cases[] = {
      {"a = " + QByteArray(60, '[') + QByteArray(60, ']') + "\n", true},
      {"a = " + QByteArray(100000, '[') + QByteArray(100000, ']') + "\n", false},
      {"a = " + QByteArray(100000, '[') + "\n", false},
      {"a = " + QByteArray(50000, '{').replace("{", "{b=") + "\n", false},
      {QByteArray("a.").repeated(100000) + "a = 1\n", false},
  };
  for (const Case &c : cases) {
    ErrorCase error;
    EXPECT_EQ(ReadToml(c.text, &error).has_value(), c.read) << Said(error);
  }
}

} // namespace
} // namespace brenvik
