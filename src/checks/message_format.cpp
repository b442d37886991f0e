// MessageFormat's pattern syntax, enough to find its arguments and the patterns it refuses.
#include "checks/message_format.h"

#include <QString>
#include <algorithm>
#include <limits>

namespace brenvik {
namespace {

// Integer.parseInt: an optional sign, then decimal digits of any script; -1 where it throws or
// gives a negative number.
int ParseArgumentNumber(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    i = 1;
  }
  if (i == text.size())
    return -1;
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.category() != QChar::Number_DecimalDigit)
      return -1;
    value = value * 10 + c.digitValue();
    if (value > qint64(std::numeric_limits<int>::max()) + 1)
      return -1;
  }
  if (negative)
    return value == 0 ? 0 : -1;
  return value > std::numeric_limits<int>::max() ? -1 : int(value);
}

// The format types MessageFormat knows, matched as it matches them: as they are, or trimmed
// and in lower case.
bool IsKnownType(QStringView type) {
  static const QStringView kTypes[] = {u"", u"number", u"date", u"time", u"choice"};
  for (QStringView known : kTypes)
    if (type == known)
      return true;
  // Java's trim() drops every character up to U+0020.
  qsizetype b = 0, e = type.size();
  while (b < e && type[b].unicode() <= ' ')
    ++b;
  while (e > b && type[e - 1].unicode() <= ' ')
    --e;
  const QString lower = type.sliced(b, e - b).toString().toLower();
  return std::any_of(std::begin(kTypes), std::end(kTypes),
                     [&lower](QStringView known) { return lower == known; });
}

} // namespace

MessageArguments ReadMessageArguments(QStringView s) {
  MessageArguments result;
  enum Part { kRaw, kIndex, kType, kModifier };
  Part part = kRaw;
  bool inQuote = false;
  int braces = 0;
  qsizetype indexStart = 0, indexEnd = -1, typeStart = -1, typeEnd = -1;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (part == kRaw) {
      if (c == '\'') {
        if (i + 1 < s.size() && s[i + 1] == u'\'')
          ++i; // a doubled quote is one quote of text
        else
          inQuote = !inQuote;
      } else if (c == '{' && !inQuote) {
        part = kIndex;
        indexStart = i + 1;
        indexEnd = typeStart = typeEnd = -1;
      }
      continue;
    }
    if (inQuote) {
      if (c == '\'')
        inQuote = false;
      continue;
    }
    switch (c) {
    case ',':
      if (part == kIndex) {
        indexEnd = i;
        part = kType;
      } else if (part == kType) {
        if (typeStart < 0)
          typeStart = i;
        typeEnd = i;
        part = kModifier;
      }
      break;
    case '{':
      ++braces;
      break;
    case '}':
      if (braces > 0) {
        --braces;
        break;
      }
      if (part == kIndex)
        indexEnd = i;
      if (part == kType) {
        if (typeStart < 0)
          typeStart = i;
        typeEnd = i;
      }
      {
        const int number = ParseArgumentNumber(s.sliced(indexStart, indexEnd - indexStart));
        if (number < 0 ||
            (typeStart >= 0 && !IsKnownType(s.sliced(typeStart, typeEnd - typeStart)))) {
          result.valid = false;
          result.numbers.clear();
          return result;
        }
        if (std::find(result.numbers.begin(), result.numbers.end(), number) == result.numbers.end())
          result.numbers.insert(
              std::lower_bound(result.numbers.begin(), result.numbers.end(), number), number);
      }
      part = kRaw;
      break;
    case ' ':
      // Leading blanks of the type are skipped.
      break;
    case '\'':
      inQuote = true;
      break;
    default:
      break;
    }
    if (part == kType && typeStart < 0 && c != ' ' && c != ',')
      typeStart = i;
  }
  // An element left open is refused, unless a nested brace is still open too: then it is
  // dropped.
  if (part != kRaw && braces == 0) {
    result.valid = false;
    result.numbers.clear();
  }
  return result;
}

} // namespace brenvik
