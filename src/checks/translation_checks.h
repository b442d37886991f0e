// Checks of a translation against its original: what would crash the game or garble its text.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <initializer_list>

namespace brenvik {

// One kind of problem. The order is the order in which problems are listed.
enum class TranslationProblem : std::uint8_t {
  Format,        // java.util.Formatter specifiers: the translation throws or reads other arguments
  MessageFormat, // java.text.MessageFormat arguments differ or are quoted away
  Colour,        // the "§" colour and style codes differ
  Newline,       // the number of line breaks differs
  Blank,         // the blanks at the start or the end differ
  Recipe,        // the number of U+0001 argument marks of a concatenation recipe differs
};

inline constexpr TranslationProblem kAllTranslationProblems[] = {
    TranslationProblem::Format,  TranslationProblem::MessageFormat, TranslationProblem::Colour,
    TranslationProblem::Newline, TranslationProblem::Blank,         TranslationProblem::Recipe,
};

// A set of problems in one byte, so that a row can carry it at no cost.
class TranslationProblems {
public:
  constexpr TranslationProblems() = default;
  constexpr TranslationProblems(std::initializer_list<TranslationProblem> problems) {
    for (TranslationProblem p : problems)
      add(p);
  }
  constexpr void add(TranslationProblem p) { bits_ |= Bit(p); }
  constexpr bool has(TranslationProblem p) const { return (bits_ & Bit(p)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr std::uint8_t bits() const { return bits_; }
  friend constexpr bool operator==(TranslationProblems, TranslationProblems) = default;

private:
  static constexpr std::uint8_t Bit(TranslationProblem p) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(p));
  }
  std::uint8_t bits_ = 0;
};

// The problems of `translation` as the translation of `original`. Texts without any "%", "{",
// "§", line break, blank at either end or U+0001 are passed over without further work.
TranslationProblems CheckTranslation(QStringView original, QStringView translation);

// The problem's code as the command line prints it: "format", "messageformat", "colour",
// "newline", "blank" or "recipe".
const char *ProblemCode(TranslationProblem problem);

} // namespace brenvik
