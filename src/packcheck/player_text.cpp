// The rule that tells texts a player reads from names, keys and other strings of code.
#include "packcheck/player_text.h"

#include "platform/utf8.h"

#include <QRegularExpression>
#include <algorithm>
#include <string_view>

namespace brenvik {

bool LikelyPlayerText(const QString &text) {
  // Formatting codes and placeholders are no words; what stays decides.
  static const QRegularExpression codes(
      QStringLiteral("§.|%(\\d+\\$)?[-#+ 0,(<]*\\d*(\\.\\d+)?[a-zA-Z%]|\\{\\d+[^}]*\\}"));
  // Most texts hold no code: they are looked at in place, not copied.
  QString replaced;
  QStringView rest = text;
  if (text.contains(u'§') || text.contains(u'%') || text.contains(u'{')) {
    replaced = text;
    replaced.replace(codes, QStringLiteral(" "));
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
  static const QRegularExpression label(
      QStringLiteral("^[\"'(\\[<]*[A-Z][a-z]+(['’][a-z]+)?(-[A-Za-z][a-z]*)*[.,:;!?…\"')\\]>]*$"));
  // Most tokens of code hold a character the pattern has no place for: no need to ask it.
  static constexpr std::string_view kLabelCharacters = "\"'([<>)]-.,:;!?";
  for (QChar c : rest) {
    const char16_t u = c.unicode();
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    if (!letter && u != u'’' && u != u'…' &&
        (u >= 0x80 || kLabelCharacters.find(static_cast<char>(u)) == std::string_view::npos))
      return false;
  }
  return label.match(rest).hasMatch();
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the format specifier or placeholder that begins at text[at] ("%" or "{"), or -1:
// the codes LikelyPlayerText sets aside, for ASCII text. Each part of their pattern stops at a
// character the next part cannot take, so a greedy walk finds the match the pattern finds.
qsizetype CodeEnd(QByteArrayView text, qsizetype at) {
  const auto in = [&text](qsizetype i, std::string_view set) {
    return i < text.size() && set.find(text[i]) != std::string_view::npos;
  };
  const auto digits = [&text](qsizetype i) {
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    return i;
  };
  qsizetype i = at + 1;
  if (text[at] == '{') { // {0}, {1,number}
    if (digits(i) == i)
      return -1;
    const qsizetype close = text.indexOf('}', i);
    return close < 0 ? -1 : close + 1;
  }
  // %s, %1$s, %-5d, %.2f, %%
  if (const qsizetype end = digits(i); end > i && end < text.size() && text[end] == '$')
    i = end + 1;
  while (in(i, "-#+ 0,(<"))
    ++i;
  i = digits(i);
  if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]))
    i = digits(i + 1);
  const char conversion = i < text.size() ? text[i] : '\0';
  const bool letter =
      (conversion >= 'a' && conversion <= 'z') || (conversion >= 'A' && conversion <= 'Z');
  return letter || conversion == '%' ? i + 1 : -1;
}

} // namespace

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
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  qsizetype from = 0, to = utf8.size();
  while (from < to && blank(utf8[from]))
    ++from;
  while (to > from && blank(utf8[to - 1]))
    --to;
  const QByteArrayView rest = utf8.sliced(from, to - from);
  if (std::none_of(rest.begin(), rest.end(), [&](char c) { return lower(c) || upper(c); }))
    return false;
  if (rest.contains(' '))
    return true;
  if (lower(rest[0]))
    return false;
  // The label pattern, ASCII part: ["'([<]* [A-Z][a-z]+ ('[a-z]+)? (-[A-Za-z][a-z]*)*
  // [.,:;!?"')\]>]*. No part can take a character the next one begins with, so a greedy walk
  // decides it.
  constexpr std::string_view kOpening = "\"'([<";
  constexpr std::string_view kClosing = ".,:;!?\"')]>";
  qsizetype i = 0;
  const auto take = [&](auto &&accepts) {
    const qsizetype start = i;
    while (i < rest.size() && accepts(rest[i]))
      ++i;
    return i - start;
  };
  take([&](char c) { return kOpening.find(c) != std::string_view::npos; });
  if (i == rest.size() || !upper(rest[i++]) || take(lower) == 0)
    return false;
  if (i + 1 < rest.size() && rest[i] == '\'' && lower(rest[i + 1])) {
    ++i;
    take(lower);
  }
  while (i + 1 < rest.size() && rest[i] == '-' && (lower(rest[i + 1]) || upper(rest[i + 1]))) {
    i += 2;
    take(lower);
  }
  take([&](char c) { return kClosing.find(c) != std::string_view::npos; });
  return i == rest.size();
}

} // namespace brenvik
