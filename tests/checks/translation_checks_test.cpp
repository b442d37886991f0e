// Tables of cases for each translation check, and the problem codes the command line prints.
#include "checks/java_format.h"
#include "checks/translation_checks.h"
#include "messages/texts.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace brenvik {
namespace {

using P = TranslationProblem;

struct Case {
  const char16_t *original;
  const char16_t *translation;
  TranslationProblems expected;
};

std::string Codes(TranslationProblems problems) {
  std::string out;
  for (TranslationProblem p : kAllTranslationProblems)
    if (problems.has(p))
      out += std::string(out.empty() ? "" : ",") + ProblemCode(p);
  return "[" + out + "]";
}

void ExpectCases(std::initializer_list<Case> cases) {
  for (const Case &c : cases)
    EXPECT_EQ(Codes(CheckTranslation(c.original, c.translation)), Codes(c.expected))
        << "\"" << QString::fromUtf16(c.original).toStdString() << "\" -> \""
        << QString::fromUtf16(c.translation).toStdString() << "\"";
}

TEST(TranslationChecksTest, Format) {
  ExpectCases({
      {u"Hello %s", u"你好%s", {}},
      {u"%s has %d items", u"%2$d 件物品属于 %1$s", {}}, // reordered through positions
      {u"%s has %d items", u"%s 有 %s 件", {}},          // %s takes any argument
      {u"%.2f blocks", u"%5.1f 个方块", {}},             // other width and precision
      {u"%05d", u"%,d", {}},
      {u"%d%% done", u"完成 %d%%", {}},
      {u"Time: %tH:%tM", u"时间：%tH:%tM", {}},
      {u"%s", u"%1$s（%<s）", {}}, // the same argument twice
      {u"%n", u"甲", {}},          // reads no argument: no format string
      {u"100%", u"100%", {}},      // throws itself: no format string
      {u"%s", u"%d", {P::Format}}, // a string does not suit %d
      {u"%c", u"%d", {P::Format}}, // a Character does not suit %d
      {u"%x", u"%+x", {P::Format}},
      {u"%s", u"%#s", {P::Format}},
      {u"%d", u"%-d", {P::Format}}, // "-" needs a width
      {u"%d%%", u"%d%", {P::Format}},
      {u"%d items", u"%d个%中", {P::Format}}, // a Chinese character after "%"
      {u"%s", u"", {P::Format}},
      {u"%s", u"%.0s", {P::Format}}, // read but never shown
      {u"%1$s and %2$s", u"%2$s", {P::Format}},
      {u"%s", u"%s %s", {P::Format}},
      {u"%s", u"%<s", {P::Format}},
  });
}

TEST(TranslationChecksTest, MessageFormat) {
  ExpectCases({
      {u"{0} joined", u"{0} 加入了游戏", {}},
      {u"{0} and {1}", u"{1} 和 {0}", {}},
      {u"{0}", u"{0}{0}", {}},
      {u"Don''t drop {0}", u"别丢下 {0}", {}},
      {u"{0}", u"''{0}''", {}}, // doubled quotes are text
      {u"{0,number,integer} blocks", u"{0,number,integer} 个方块", {}},
      {u"{0,number}", u"{0, NUMBER }", {}},
      {u"It's {0}", u"是 {0}", {}}, // the quote takes the brace: no argument
      {u"{}", u"甲", {}},           // MessageFormat refuses it: no arguments
      {u"{0} joined", u"{1} 加入了游戏", {P::MessageFormat}},
      {u"{0} and {1}", u"{0}", {P::MessageFormat}},
      {u"{0}", u"'{0}'", {P::MessageFormat}},
      {u"{0}", u"它's {0}", {P::MessageFormat}},
      {u"{0,number} x", u"{0,numbr} 个", {P::MessageFormat}},
      {u"{0} x", u"{0 个", {P::MessageFormat}},
  });
}

TEST(TranslationChecksTest, Colour) {
  ExpectCases({
      {u"§aGreen§r", u"§a绿色§r", {}},
      {u"§aGreen", u"§A绿色", {}},     // either case
      {u"§a§lBold", u"§l§a粗体", {}},  // order free
      {u"Price: 5§", u"价格：5§", {}}, // no code after §
      {u"§aGreen§r", u"绿色", {P::Colour}},
      {u"§aGreen", u"§b绿色", {P::Colour}},
      {u"§aA§aB", u"§a甲乙", {P::Colour}}, // a multiset: the count matters
      {u"Error", u"§c错误", {P::Colour}},
  });
}

TEST(TranslationChecksTest, NewlineAndBlank) {
  ExpectCases({
      {u"a\nb", u"甲\n乙", {}},
      {u"a\r\nb", u"甲\n乙", {}}, // CR LF is one line break
      {u"a\rb", u"甲\n乙", {}},
      {u"a b", u"甲 乙", {}}, // blanks inside do not count
      {u"Name: ", u"名字： ", {}},
      {u"   ", u"   ", {}},
      {u"a\nb", u"甲乙", {P::Newline}},
      {u"a\n\nb", u"甲\n乙", {P::Newline}},
      {u"a", u"甲\n", {P::Newline, P::Blank}},
      {u"Name: ", u"名字：", {P::Blank}},
      {u" x", u"甲", {P::Blank}},
      {u"  x", u" 甲", {P::Blank}},
      {u"\tx", u" 甲", {P::Blank}},
      {u"x", u"甲\u3000", {P::Blank}},
  });
}

TEST(TranslationChecksTest, Recipe) {
  ExpectCases({
      {u"\u0001 joined", u"\u0001 加入了游戏", {}},
      {u"\u0001 joined", u"加入了游戏", {P::Recipe}},
      {u"\u0001 x \u0001", u"\u0001 甲", {P::Recipe}},
      {u"x", u"\u0001", {P::Recipe}},
  });
}

TEST(TranslationChecksTest, SeveralProblemsAtOnce) {
  ExpectCases({
      {u"§a%s\n", u"%d", {P::Format, P::Colour, P::Newline, P::Blank}},
      {u"{0} §c\u0001", u"'{0}' \u0001\u0001", {P::MessageFormat, P::Colour, P::Recipe}},
  });
}

TEST(TranslationChecksTest, FormatStringsAreThoseThatFormat) {
  const struct {
    const char16_t *text;
    bool format;
  } cases[] = {
      {u"%s", true},          {u"%1$tY", true},
      {u"100% done", true}, // "% d" is a specifier
      {u"%n%%", false},       {u"plain", false},
      {u"%d%", false},        {u"%1$d %1$c", true}, // an Integer suits both
      {u"%1$c %1$tY", false},                       // nothing suits both
      {u"%0$s", false},       {u"%2147483648$s", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsJavaFormatString(c.text), c.format) << QString::fromUtf16(c.text).toStdString();
}

TEST(TranslationChecksTest, EachProblemHasItsOwnCodeAndAnExplanation) {
  std::set<std::string> codes;
  for (TranslationProblem p : kAllTranslationProblems) {
    codes.insert(ProblemCode(p));
    EXPECT_FALSE(text::ProblemExplanation(p).isEmpty()) << ProblemCode(p);
  }
  EXPECT_EQ(codes, (std::set<std::string>{"format", "messageformat", "colour", "newline", "blank",
                                          "recipe"}));
}

} // namespace
} // namespace brenvik
