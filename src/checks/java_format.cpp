// The syntax and argument rules of java.util.Formatter, reproduced for its argument positions
// and the argument types each specifier accepts.
#include "checks/java_format.h"

#include <QHash>
#include <QVarLengthArray>
#include <cstdint>
#include <limits>
#include <string_view>

namespace brenvik {
namespace {

// The argument types that between them meet every conversion, one bit each. A string stands
// for every object that is none of the others (and not Formattable).
enum ArgType : std::uint8_t {
  kText = 1 << 0,
  kCharacter = 1 << 1,
  kInteger = 1 << 2, // also Byte and Short
  kLong = 1 << 3,
  kBigInteger = 1 << 4,
  kDouble = 1 << 5, // also Float
  kBigDecimal = 1 << 6,
  kCalendar = 1 << 7, // also Date
};
using ArgTypes = std::uint8_t;
constexpr ArgTypes kAnyType = 0xFF;

// Flags, one bit each, as the Formatter knows them.
enum Flag : unsigned {
  kLeftJustify = 1 << 0, // '-'
  kAlternate = 1 << 1,   // '#'
  kPlus = 1 << 2,        // '+'
  kLeadingSpace = 1 << 3,
  kZeroPad = 1 << 4,     // '0'
  kGroup = 1 << 5,       // ','
  kParentheses = 1 << 6, // '('
  kPrevious = 1 << 7,    // '<'
};

unsigned FlagOf(char16_t c) {
  switch (c) {
  case '-':
    return kLeftJustify;
  case '#':
    return kAlternate;
  case '+':
    return kPlus;
  case ' ':
    return kLeadingSpace;
  case '0':
    return kZeroPad;
  case ',':
    return kGroup;
  case '(':
    return kParentheses;
  case '<':
    return kPrevious;
  default:
    return 0;
  }
}

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsConversionChar(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%';
}

// The conversions that may follow "%" directly or after flags, width and precision.
bool IsValidConversion(char16_t c) {
  return std::u16string_view(u"bBsShHcCdoxXeEgGfaAn%").find(c) != std::u16string_view::npos;
}

// The suffixes of "%t" and "%T".
bool IsDateTimeSuffix(char16_t c) {
  return std::u16string_view(u"HIklMNLQpsSTzZaAbBCdehjmyYrRcDF").find(c) !=
         std::u16string_view::npos;
}

// A decimal number that must fit a Java int; -1 when it does not.
int ParseInt(QStringView digits) {
  qint64 value = 0;
  for (QChar c : digits) {
    value = value * 10 + (c.unicode() - '0');
    if (value > std::numeric_limits<int>::max())
      return -1;
  }
  return static_cast<int>(value);
}

constexpr int kFixedText = -2; // "%n" and "%%": no argument
constexpr int kRelative = -1;  // "<": the argument of the specifier before
constexpr int kOrdinary = 0;   // the next argument in order

struct Specifier {
  int index = kOrdinary; // or the explicit 1-based position
  ArgTypes accepts = kAnyType;
  bool shown = true; // the argument's value can show in the text
};

bool HasAny(unsigned flags, unsigned bad) { return (flags & bad) != 0; }

// The specifier after flags, width and precision, checked as the Formatter checks it when it
// parses a format. False where the Formatter throws.
bool CheckSpecifier(Specifier &specifier, unsigned flags, int width, int precision, bool dateTime,
                    char16_t conversion) {
  const bool hasWidth = width >= 0;
  if (dateTime) {
    if (precision >= 0 || !IsDateTimeSuffix(conversion) ||
        HasAny(flags, kAlternate | kPlus | kLeadingSpace | kZeroPad | kGroup | kParentheses) ||
        (!hasWidth && (flags & kLeftJustify)))
      return false;
    specifier.accepts = kLong | kCalendar;
    return true;
  }
  if (!IsValidConversion(conversion))
    return false;
  const char16_t c = conversion >= 'A' && conversion <= 'Z' ? conversion + ('a' - 'A') : conversion;
  // Integers and floating point numbers share these checks.
  const auto numericOk = [&] {
    return !(!hasWidth && HasAny(flags, kLeftJustify | kZeroPad)) &&
           (flags & (kPlus | kLeadingSpace)) != (kPlus | kLeadingSpace) &&
           (flags & (kLeftJustify | kZeroPad)) != (kLeftJustify | kZeroPad);
  };
  switch (c) {
  case 'b':
  case 'h':
  case 's':
    if ((c != 's' && (flags & kAlternate)) || (!hasWidth && (flags & kLeftJustify)) ||
        HasAny(flags, kPlus | kLeadingSpace | kZeroPad | kGroup | kParentheses))
      return false;
    // "#" asks the argument to format itself, which only a Formattable can.
    specifier.accepts = (flags & kAlternate) ? 0 : kAnyType;
    specifier.shown = precision != 0;
    return true;
  case 'c':
    if (precision >= 0 ||
        HasAny(flags, kAlternate | kPlus | kLeadingSpace | kZeroPad | kGroup | kParentheses) ||
        (!hasWidth && (flags & kLeftJustify)))
      return false;
    specifier.accepts = kCharacter | kInteger;
    return true;
  case 'd':
  case 'o':
  case 'x':
    if (!numericOk() || precision >= 0 || (c == 'd' && (flags & kAlternate)) ||
        (c != 'd' && (flags & kGroup)))
      return false;
    specifier.accepts = kInteger | kLong | kBigInteger;
    // An int or a long has no sign in octal or hexadecimal; a BigInteger has.
    if (c != 'd' && HasAny(flags, kParentheses | kLeadingSpace | kPlus))
      specifier.accepts = kBigInteger;
    return true;
  case 'e':
  case 'f':
  case 'g':
  case 'a':
    if (!numericOk() || (c == 'e' && (flags & kGroup)) || (c == 'g' && (flags & kAlternate)) ||
        (c == 'a' && HasAny(flags, kParentheses | kGroup)))
      return false;
    specifier.accepts = c == 'a' ? ArgTypes(kDouble) : ArgTypes(kDouble | kBigDecimal);
    return true;
  case '%':
    if (precision >= 0 || (flags & ~unsigned(kLeftJustify)) ||
        (!hasWidth && (flags & kLeftJustify)))
      return false;
    specifier.index = kFixedText;
    return true;
  case 'n':
    if (precision >= 0 || hasWidth || flags)
      return false;
    specifier.index = kFixedText;
    return true;
  }
  return false;
}

// Per argument position: the types every specifier reading it accepts, and whether it shows.
struct Slot {
  ArgTypes accepts = kAnyType;
  bool referenced = false;
  bool shown = false;
};

// The arguments a format reads, gathered as the Formatter walks its specifiers.
class FormatUse {
public:
  // Walks `text`; false where the Formatter throws whatever the arguments (a syntax error, or
  // "<" before any argument was read).
  bool read(QStringView text);

  int count() const { return count_; } // the highest position read
  Slot slot(int position) const {
    if (position < direct_.size())
      return direct_[position];
    return far_.value(position);
  }
  // Calls f(position, slot) for each position read, in no particular order.
  template <typename F> void forEachRead(F f) const {
    for (qsizetype p = 1; p < direct_.size(); ++p)
      if (direct_[p].referenced)
        f(int(p), direct_[p]);
    for (auto it = far_.cbegin(); it != far_.cend(); ++it)
      f(it.key(), it.value());
  }

private:
  void use(int position, const Specifier &specifier) {
    Slot &slot = at(position);
    slot.referenced = true;
    slot.accepts &= specifier.accepts;
    slot.shown |= specifier.shown;
    if (position > count_)
      count_ = position;
  }
  Slot &at(int position) {
    // Positions read in order never pass the number of specifiers, so most land in the array.
    if (position < 64 || position <= direct_.size()) {
      if (position >= direct_.size())
        direct_.resize(position + 1);
      return direct_[position];
    }
    return far_[position];
  }

  QVarLengthArray<Slot, 16> direct_;
  QHash<int, Slot> far_;
  int count_ = 0;
};

bool FormatUse::read(QStringView s) {
  const qsizetype length = s.size();
  int last = -1, lastOrdinary = -1; // 0-based, as the Formatter counts
  qsizetype i = 0;
  while (true) {
    const qsizetype percent = s.indexOf(u'%', i);
    if (percent < 0)
      return true;
    i = percent + 1;
    if (i >= length)
      return false;
    Specifier specifier;
    const char16_t first = s[i].unicode();
    if (IsValidConversion(first)) {
      ++i;
      if (!CheckSpecifier(specifier, 0, -1, -1, false, first))
        return false;
    } else {
      // %(\d+\$)?([-#+ 0,(\<]*)?(\d+)?(\.\d+)?([tT])?([a-zA-Z%]); no backtracking changes
      // whether it matches.
      qsizetype j = i;
      qsizetype k = j;
      while (k < length && IsDigit(s[k].unicode()))
        ++k;
      int explicitIndex = 0;
      if (k > j && k < length && s[k] == u'$') {
        explicitIndex = ParseInt(s.sliced(j, k - j));
        if (explicitIndex <= 0)
          return false;
        j = k + 1;
      }
      unsigned flags = 0;
      while (j < length) {
        const unsigned flag = FlagOf(s[j].unicode());
        if (!flag)
          break;
        if (flags & flag)
          return false;
        flags |= flag;
        ++j;
      }
      int width = -1;
      for (k = j; k < length && IsDigit(s[k].unicode());)
        ++k;
      if (k > j) {
        width = ParseInt(s.sliced(j, k - j));
        if (width < 0)
          return false;
        j = k;
      }
      int precision = -1;
      if (j + 1 < length && s[j] == u'.' && IsDigit(s[j + 1].unicode())) {
        for (k = j + 1; k < length && IsDigit(s[k].unicode());)
          ++k;
        precision = ParseInt(s.sliced(j + 1, k - j - 1));
        if (precision < 0)
          return false;
        j = k;
      }
      bool dateTime = false;
      if (j + 1 < length && (s[j] == u't' || s[j] == u'T') &&
          IsConversionChar(s[j + 1].unicode())) {
        dateTime = true;
        ++j;
      }
      if (j >= length || !IsConversionChar(s[j].unicode()))
        return false;
      specifier.index = explicitIndex;
      if (flags & kPrevious)
        specifier.index = kRelative;
      if (!CheckSpecifier(specifier, flags, width, precision, dateTime, s[j].unicode()))
        return false;
      i = j + 1;
    }
    switch (specifier.index) {
    case kFixedText:
      break;
    case kRelative:
      if (last < 0)
        return false;
      use(last + 1, specifier);
      break;
    case kOrdinary:
      last = ++lastOrdinary;
      use(last + 1, specifier);
      break;
    default:
      last = specifier.index - 1;
      use(specifier.index, specifier);
    }
  }
}

// The original's use, when it is a format string.
bool ReadFormatString(QStringView text, FormatUse &use) {
  if (!use.read(text) || use.count() == 0)
    return false;
  bool met = true;
  use.forEachRead([&met](int, const Slot &slot) { met &= slot.accepts != 0; });
  return met;
}

} // namespace

bool IsJavaFormatString(QStringView text) {
  FormatUse use;
  return ReadFormatString(text, use);
}

bool BreaksJavaFormat(QStringView original, QStringView translation) {
  FormatUse want;
  if (!ReadFormatString(original, want))
    return false;
  FormatUse got;
  if (!got.read(translation) || got.count() > want.count())
    return true;
  // An unread position of the original may hold any type: one the translation reads must take
  // them all.
  const auto differs = [](const Slot &a, const Slot &b) {
    return (a.accepts & ~b.accepts) != 0 || a.shown != b.shown;
  };
  bool breaks = false;
  want.forEachRead([&](int p, const Slot &a) { breaks |= differs(a, got.slot(p)); });
  got.forEachRead([&](int p, const Slot &b) { breaks |= differs(want.slot(p), b); });
  return breaks;
}

} // namespace brenvik
