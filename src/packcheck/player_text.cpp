// The rule that tells texts a player reads from names, keys and other strings of code.
#include "packcheck/player_text.h"

#include "platform/utf8.h"

#include <algorithm>
#include <string_view>

namespace brenvik {
namespace {

// Worker threads judge texts, so the rule's patterns are walked by hand rather than given to
// QRegularExpression (platform/thread_own.h says why); tests/support/regex_reference.cpp keeps
// them as patterns for the tests to compare.

char16_t Unit(char c) { return static_cast<unsigned char>(c); }
char16_t Unit(QChar c) { return c.unicode(); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }

// The end of the format specifier or placeholder that begins at text[at] ("%" or "{"), or -1:
// %(\d+\$)?[-#+ 0,(<]*\d*(\.\d+)?[a-zA-Z%] or \{\d+[^}]*\}. Each part of these patterns
// stops at a character the next part cannot take, so a greedy walk finds the match they find.
template <typename Text> qsizetype CodeEnd(const Text &text, qsizetype at) {
  const qsizetype size = text.size();
  const auto digits = [&text, size](qsizetype i) {
    while (i < size && IsDigit(Unit(text[i])))
      ++i;
    return i;
  };
  qsizetype i = at + 1;
  if (Unit(text[at]) == u'{') { // {0}, {1,number}
    if (digits(i) == i)
      return -1;
    while (i < size && Unit(text[i]) != u'}')
      ++i;
    return i < size ? i + 1 : -1;
  }
  if (Unit(text[at]) != u'%')
    return -1;
  // %s, %1$s, %-5d, %.2f, %%
  if (const qsizetype end = digits(i); end > i && end < size && Unit(text[end]) == u'$')
    i = end + 1;
  constexpr std::u16string_view kFlags = u"-#+ 0,(<";
  while (i < size && kFlags.find(Unit(text[i])) != std::u16string_view::npos)
    ++i;
  i = digits(i);
  if (i + 1 < size && Unit(text[i]) == u'.' && IsDigit(Unit(text[i + 1])))
    i = digits(i + 1);
  const char16_t conversion = i < size ? Unit(text[i]) : u'\0';
  return IsLower(conversion) || IsUpper(conversion) || conversion == u'%' ? i + 1 : -1;
}

// True when the whole of `token` is a capitalised word as a label is written:
// ^["'(\[<]*[A-Z][a-z]+(['’][a-z]+)?(-[A-Za-z][a-z]*)*[.,:;!?…"')\]>]*$. No part can take a
// character the next one begins with, so a greedy walk decides it.
template <typename Text> bool IsLabel(const Text &token) {
  constexpr std::u16string_view kOpening = u"\"'([<";
  constexpr std::u16string_view kClosing = u".,:;!?…\"')]>";
  const qsizetype size = token.size();
  qsizetype i = 0;
  const auto take = [&](auto &&accepts) {
    const qsizetype start = i;
    while (i < size && accepts(Unit(token[i])))
      ++i;
    return i - start;
  };
  const auto in = [](std::u16string_view set) {
    return [set](char16_t c) { return set.find(c) != std::u16string_view::npos; };
  };
  take(in(kOpening));
  if (i == size || !IsUpper(Unit(token[i++])) || take(IsLower) == 0)
    return false;
  const auto apostrophe = [](char16_t c) { return c == u'\'' || c == u'’'; };
  if (i + 1 < size && apostrophe(Unit(token[i])) && IsLower(Unit(token[i + 1]))) {
    ++i;
    take(IsLower);
  }
  while (i + 1 < size && Unit(token[i]) == u'-' &&
         (IsLower(Unit(token[i + 1])) || IsUpper(Unit(token[i + 1])))) {
    i += 2;
    take(IsLower);
  }
  take(in(kClosing));
  return i == size;
}

// `text` with each formatting code ("§" and the character after it, not a line break) and each
// placeholder of CodeEnd replaced by a blank.
QString WithoutCodes(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    qsizetype end = -1;
    if (text[i] == u'§' && i + 1 < text.size() && text[i + 1] != u'\n')
      end = i + (text[i + 1].isHighSurrogate() ? 3 : 2); // well-formed: a pair follows
    else
      end = CodeEnd(text, i);
    out += end < 0 ? text[i] : QChar(u' ');
    i = end < 0 ? i + 1 : end;
  }
  return out;
}

} // namespace

bool LikelyPlayerText(const QString &text) {
  // Formatting codes and placeholders are no words; what stays decides. Most texts hold no
  // code: they are looked at in place, not copied. Ill-formed UTF-16 is left as it is, as the
  // regular expression this rule was first written with matched nothing in it.
  QString replaced;
  QStringView rest = text;
  if ((text.contains(u'§') || text.contains(u'%') || text.contains(u'{')) && text.isValidUtf16()) {
    replaced = WithoutCodes(text);
    rest = replaced;
  }
  rest = rest.trimmed();

  bool letter = false;
  for (QChar c : rest) {
    if (!c.isLetter())
      continue;
    if (c.unicode() >= 0x80)
      return true; // Chinese, accented, Cyrillic: no code is written so
    letter = true;
  }
  if (!letter)
    return false; // numbers, symbols, bare placeholders
  if (rest.contains(u' '))
    return true; // words with blanks between them are read
  if (!rest[0].isUpper() && rest[0].isLetter())
    return false; // the common case of code: a lowercase name
  // One token: only a capitalised word (with hyphens or an apostrophe) is taken for a label,
  // once the punctuation around it is set aside. Lowercase words (property and tag names),
  // capitals only (enum constants), camel case, and anything with digits, "_", "$", ".", "/",
  // ":" or "\" (names, keys, paths, resource locations, versions) are code.
  return IsLabel(rest);
}

bool LikelyPlayerText(QByteArrayView utf8) {
  // Texts other than ASCII go the long way, through the rule itself.
  if (!IsShortAscii(utf8))
    return LikelyPlayerText(DecodeUtf8(utf8));
  // Codes and placeholders become blanks, as the rule has them.
  char replaced[256];
  if (utf8.contains('%') || utf8.contains('{')) {
    qsizetype length = 0;
    for (qsizetype i = 0; i < utf8.size();) {
      const qsizetype end = utf8[i] == '%' || utf8[i] == '{' ? CodeEnd(utf8, i) : -1;
      replaced[length++] = end < 0 ? utf8[i] : ' ';
      i = end < 0 ? i + 1 : end;
    }
    utf8 = QByteArrayView(replaced, length);
  }
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const auto lower = [](char c) { return IsLower(Unit(c)); };
  qsizetype from = 0, to = utf8.size();
  while (from < to && blank(utf8[from]))
    ++from;
  while (to > from && blank(utf8[to - 1]))
    --to;
  const QByteArrayView rest = utf8.sliced(from, to - from);
  if (std::none_of(rest.begin(), rest.end(), [&](char c) { return lower(c) || IsUpper(Unit(c)); }))
    return false;
  if (rest.contains(' '))
    return true;
  if (lower(rest[0]))
    return false;
  return IsLabel(rest);
}

} // namespace brenvik
