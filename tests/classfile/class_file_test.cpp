// The class-file reader on javac's classes, on damaged and hand-made ones, and its text decoding.
#include "classfile/class_file.h"
#include "support/java_compiler.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brenvik {
namespace {

const Utf8Constant *Find(const ClassFileConstants &constants, const QString &text) {
  for (const Utf8Constant &c : constants.utf8)
    if (c.text == text)
      return &c;
  return nullptr;
}

class JavacClasses : public testing::Test {
protected:
  // A skip in the suite's set-up does not skip its tests in this GoogleTest: each test skips too.
  void SetUp() override { BRENVIK_SKIP_WITHOUT_JAVAC(); }

  static void SetUpTestSuite() {
    BRENVIK_SKIP_WITHOUT_JAVAC();
    tree_ = new test::TempTree;
    classes_ = new NativePath(
        test::CompileJava(*tree_,
                          {{"module-info.java", "module demo.mod { exports net.example; }"},
                           {"net/example/Shared.java", R"(package net.example;
import java.lang.annotation.*;
import java.util.function.Supplier;
@Retention(RetentionPolicy.RUNTIME) @interface Label { String value(); }
interface Named { default String name() { return "Named thing"; } }
enum Colour { RED }
public class Shared implements Named {
  public String greeting = "greeting";
  public static final long BIG = 1234567890123L;
  public static final double RATIO = 0.123456789;
  @Label("Shown on the label") public int labelled;
  @Label("Annotated") public String annotated() { return "Annotated"; }
  public String open() { return "open"; }
  public String hello() { return "Hello, player"; }
  public String nul() { return "a\u0000b"; }
  public String smile() { return "\uD83D\uDE00 smile"; }
  public String code() { return "Code"; }
  public String descriptor() { return "()Ljava/lang/String;"; }
  public String className() { return "net/example/Shared"; }
  public Supplier<String> lazy() { return () -> "From a lambda"; }
  public int local(int parameter) { int count = 3; return count + "count".length() + BIG > RATIO ? 1 : 0; }
  public String both() { return "parameter"; }
  record Point(int x, int y) { }
}
)"}},
                          "classes", {"-g", "-parameters"}));
  }
  static void TearDownTestSuite() {
    delete classes_;
    delete tree_;
  }
  static ClassFileConstants Read(const char *relative) {
    const auto read = ReadClassFileConstants(test::ReadFile(*classes_ + "/" + relative));
    EXPECT_TRUE(read.has_value()) << relative;
    return read.value_or(ClassFileConstants{});
  }
  static test::TempTree *tree_;
  static NativePath *classes_;
};

test::TempTree *JavacClasses::tree_ = nullptr;
NativePath *JavacClasses::classes_ = nullptr;

TEST_F(JavacClasses, TellsLiteralsAndSharedLiterals) {
  struct Case {
    QString text;
    bool literal;
    bool shared;
  } cases[] = {
      {"Hello, player", true, false},
      {QString::fromUtf16(u"\U0001F600 smile"), true, false}, // stored as two surrogates
      {QString::fromUtf16(u"a\u0000b", 3), true, false},      // stored as C0 80
      {"From a lambda", true, false},
      {"greeting", true, true},             // a field's name
      {"open", true, true},                 // a method's name
      {"Code", true, true},                 // an attribute's name
      {"()Ljava/lang/String;", true, true}, // a descriptor
      {"net/example/Shared", true, true},   // a class name
      {"count", true, true},                // a local variable's name (-g)
      {"parameter", true, true},            // a parameter's name (-parameters)
      {"Annotated", true, true},            // an annotation's value too
      {"Shown on the label", false, true},  // only an annotation's value
      {"labelled", false, true},
  };
  const ClassFileConstants constants = Read("net/example/Shared.class");
  const QByteArray bytes = test::ReadFile(*classes_ + "/net/example/Shared.class");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const Utf8Constant *found = Find(constants, c.text);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->literal, c.literal);
    EXPECT_EQ(found->shared, c.shared);
    EXPECT_EQ(DecodeModifiedUtf8(bytes.sliced(found->offset, found->length)), c.text);
    EXPECT_EQ(static_cast<unsigned char>(bytes[found->offset - 3]), 1); // the tag before it
  }
  EXPECT_EQ(bytes.sliced(Find(constants, QString::fromUtf16(u"a\u0000b", 3))->offset, 4),
            QByteArray("a\xC0\x80"
                       "b"));
}

TEST_F(JavacClasses, ReadsEveryKindOfClass) {
  const ClassFileConstants colour = Read("net/example/Colour.class");
  ASSERT_NE(Find(colour, "RED"), nullptr);
  EXPECT_TRUE(Find(colour, "RED")->literal); // the enum constant's name, passed to its constructor
  EXPECT_TRUE(Find(colour, "RED")->shared);  // and the field's name
  EXPECT_TRUE(Find(Read("net/example/Named.class"), "Named thing")->literal);
  EXPECT_TRUE(Find(Read("net/example/Shared$Point.class"), "x")->shared); // a record component
  EXPECT_TRUE(Find(Read("net/example/Label.class"), "value")->shared);
  EXPECT_TRUE(Find(Read("module-info.class"), "demo.mod")->shared);
}

TEST_F(JavacClasses, EveryCutOffClassIsNone) {
  const QByteArray bytes = test::ReadFile(*classes_ + "/net/example/Shared.class");
  for (qsizetype n = 0; n < bytes.size(); ++n)
    ASSERT_FALSE(ReadClassFileConstants(bytes.first(n)).has_value()) << n;
  EXPECT_FALSE(ReadClassFileConstants(bytes + '\0').has_value());
}

// A class file whose pool holds `pool` (entries 1 to count-1) and then `rest`.
QByteArray MinimalClass(int count, const QByteArray &pool, const QByteArray &rest) {
  return test::Hex("CA FE BA BE 00 00 00 41") + char(0) + char(count) + pool + rest;
}

// Pool of a class "A" holding the literal "Hi": 1 Utf8 A, 2 Class #1, 3 Utf8 Hi, 4 String #3.
const QByteArray kPool = test::Hex("01 00 01 41  07 00 01  01 00 02 48 69  08 00 03");
// Flags, this #2, no super, interfaces, fields, methods or attributes.
const QByteArray kRest = test::Hex("00 21 00 02 00 00 00 00 00 00 00 00 00 00");

TEST(HandMadeClasses, TheSmallestWellFormedClass) {
  const auto read = ReadClassFileConstants(MinimalClass(5, kPool, kRest));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->utf8.size(), 2u);
  EXPECT_EQ(read->majorVersion, 0x41);
  EXPECT_EQ(read->utf8[0].text, "A");
  EXPECT_TRUE(read->utf8[0].shared);
  EXPECT_FALSE(read->utf8[0].literal);
  EXPECT_EQ(read->utf8[1].text, "Hi");
  EXPECT_EQ(read->utf8[1].index, 3);
  EXPECT_EQ(read->utf8[1].offset, 20);
  EXPECT_TRUE(read->utf8[1].literal);
  EXPECT_FALSE(read->utf8[1].shared);
}

TEST(HandMadeClasses, MalformedOnesAreNone) {
  // An attribute of the class named "A"... needs a Utf8 name: entry 1 serves.
  const QByteArray noAttributes = kRest.first(kRest.size() - 2);
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"WrongMagic", test::Hex("CA FE BA BF") + MinimalClass(5, kPool, kRest).mid(4)},
      {"EmptyPool", MinimalClass(0, {}, kRest)},
      {"UnknownTag", MinimalClass(6, kPool + test::Hex("02 00 00"), kRest)},
      {"StringToAClass", MinimalClass(6, kPool + test::Hex("08 00 02"), kRest)},
      {"ClassOutOfRange", MinimalClass(6, kPool + test::Hex("07 00 09"), kRest)},
      {"ReferenceToIndexZero", MinimalClass(6, kPool + test::Hex("08 00 00"), kRest)},
      {"LongWithoutItsSecondSlot",
       MinimalClass(6, kPool + test::Hex("05 00 00 00 00 00 00 00 01"), kRest)},
      {"ReferenceToALongsSecondSlot",
       MinimalClass(8, kPool + test::Hex("05 00 00 00 00 00 00 00 01  08 00 06"), kRest)},
      {"MethodHandleOfAnUnknownKind",
       MinimalClass(8, kPool + test::Hex("0C 00 01 00 01  09 00 02 00 05  0F 0A 00 06"), kRest)},
      {"Utf8PastTheEnd", MinimalClass(2, test::Hex("01 00 09 41"), {})},
      {"ThisIsNoClass", MinimalClass(5, kPool, test::Hex("00 21 00 03") + kRest.mid(4))},
      {"AttributeNameNoUtf8",
       MinimalClass(5, kPool, noAttributes + test::Hex("00 01 00 02 00 00 00 00"))},
      {"AttributePastTheEnd",
       MinimalClass(5, kPool, noAttributes + test::Hex("00 01 00 01 00 00 00 09"))},
      {"SourceFileLongerThanItsName",
       MinimalClass(6, kPool + test::Hex("01 00 0A 53 6F 75 72 63 65 46 69 6C 65"),
                    noAttributes + test::Hex("00 01 00 05 00 00 00 03 00 01 00"))},
      {"TrailingByte", MinimalClass(5, kPool, kRest + '\0')},
  };
  for (const auto &c : cases)
    EXPECT_FALSE(ReadClassFileConstants(c.bytes).has_value()) << c.name;
  // The same attribute, well formed: the file name is then shared, and the file reads.
  const auto sourceFile = ReadClassFileConstants(
      MinimalClass(6, kPool + test::Hex("01 00 0A 53 6F 75 72 63 65 46 69 6C 65"),
                   noAttributes + test::Hex("00 01 00 05 00 00 00 02 00 03")));
  ASSERT_TRUE(sourceFile.has_value());
  EXPECT_TRUE(sourceFile->utf8[1].shared); // "Hi" as the source file's name
}

TEST(ModifiedUtf8, Decoding) {
  const struct {
    const char *hex;
    std::u16string expected;
  } cases[] = {
      {"48 69", u"Hi"},
      {"E4 B8 AD", u"中"},
      {"C0 80", std::u16string(1, u'\0')},
      {"ED A0 BD ED B8 80", u"\U0001F600"}, // a pair, as stored
      {"ED A0 BD 41", u"\xD83D"
                      u"A"},                        // a lone surrogate stays
      {"00 41", u"\uFFFDA"},                        // no raw zero byte in modified UTF-8
      {"F0 9F 98 80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // four-byte forms are not modified UTF-8
      {"C1 81", u"\uFFFD\uFFFD"},                   // overlong
      {"E0 80 80", u"\uFFFD\uFFFD\uFFFD"},          // overlong
      {"41 E4 B8", u"A\uFFFD\uFFFD"},               // cut off
      {"80 41", u"\uFFFDA"},                        // a continuation byte alone
  };
  for (const auto &c : cases)
    EXPECT_EQ(DecodeModifiedUtf8(test::Hex(c.hex)).toStdU16String(), c.expected) << c.hex;
}

} // namespace
} // namespace brenvik
