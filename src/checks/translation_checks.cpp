// The checks of a translation against its original, cheapest first.
#include "checks/translation_checks.h"

#include "checks/java_format.h"
#include "checks/message_format.h"

#include <array>

namespace brenvik {
namespace {

// What one pass over a text finds for the plain counting checks.
struct TextMarks {
  bool percent = false;
  bool brace = false;
  int lineBreaks = 0;
  int recipeMarks = 0;
  std::array<int, 22> colours{}; // §0–§9, §a–§f, §k–§o, §r, either case
};

// The slot of a colour or style code character, or -1.
int ColourSlot(char16_t c) {
  if (c >= 'A' && c <= 'Z')
    c += 'a' - 'A';
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return 10 + (c - 'a');
  if (c >= 'k' && c <= 'o')
    return 16 + (c - 'k');
  return c == 'r' ? 21 : -1;
}

TextMarks MarksOf(QStringView text) {
  TextMarks marks;
  const char16_t *p = text.utf16();
  const char16_t *end = p + text.size();
  for (; p < end; ++p) {
    switch (*p) {
    case '%':
      marks.percent = true;
      break;
    case '{':
      marks.brace = true;
      break;
    case '\n':
      ++marks.lineBreaks;
      break;
    case '\r':
      // CR LF is one line break, a lone CR another.
      if (p + 1 == end || p[1] != '\n')
        ++marks.lineBreaks;
      break;
    case u'\u0001':
      ++marks.recipeMarks;
      break;
    case u'\u00A7':
      if (p + 1 < end) {
        const int slot = ColourSlot(p[1]);
        if (slot >= 0) {
          ++marks.colours[slot];
          ++p;
        }
      }
      break;
    default:
      break;
    }
  }
  return marks;
}

// The blanks the text begins with and those it ends with (all of it when it is blank).
QStringView LeadingBlanks(QStringView text) {
  qsizetype n = 0;
  while (n < text.size() && text[n].isSpace())
    ++n;
  return text.first(n);
}
QStringView TrailingBlanks(QStringView text) {
  qsizetype n = 0;
  while (n < text.size() && text[text.size() - 1 - n].isSpace())
    ++n;
  return text.last(n);
}

bool EndsAreBlank(QStringView text) {
  return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

} // namespace

TranslationProblems CheckTranslation(QStringView original, QStringView translation) {
  TranslationProblems problems;
  const TextMarks one = MarksOf(original);
  const TextMarks two = MarksOf(translation);
  if (one.percent && BreaksJavaFormat(original, translation))
    problems.add(TranslationProblem::Format);
  if (one.brace) {
    const MessageArguments want = ReadMessageArguments(original);
    if (want.valid && !want.numbers.isEmpty()) {
      const MessageArguments got = ReadMessageArguments(translation);
      if (!got.valid || got.numbers != want.numbers)
        problems.add(TranslationProblem::MessageFormat);
    }
  }
  if (one.colours != two.colours)
    problems.add(TranslationProblem::Colour);
  if (one.lineBreaks != two.lineBreaks)
    problems.add(TranslationProblem::Newline);
  if ((EndsAreBlank(original) || EndsAreBlank(translation)) &&
      (LeadingBlanks(original) != LeadingBlanks(translation) ||
       TrailingBlanks(original) != TrailingBlanks(translation)))
    problems.add(TranslationProblem::Blank);
  if (one.recipeMarks != two.recipeMarks)
    problems.add(TranslationProblem::Recipe);
  return problems;
}

const char *ProblemCode(TranslationProblem problem) {
  switch (problem) {
  case TranslationProblem::Format:
    return "format";
  case TranslationProblem::MessageFormat:
    return "messageformat";
  case TranslationProblem::Colour:
    return "colour";
  case TranslationProblem::Newline:
    return "newline";
  case TranslationProblem::Blank:
    return "blank";
  case TranslationProblem::Recipe:
    return "recipe";
  }
  return "";
}

} // namespace brenvik
