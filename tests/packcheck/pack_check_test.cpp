// The pack check: statuses, near texts, the worklist and its player-text rule, progress and
// cancelling, on class-like fixtures and on classes javac compiles here.
#include "packcheck/pack_check.h"
#include "platform/error.h"
#include "support/class_bytes.h"
#include "support/java_compiler.h"
#include "support/regex_reference.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace brenvik {
namespace {

PackEntry E(const char *section, const char *key, const char *value = "译文") {
  return {QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(value)};
}

TEST(NearText, TheFewestEditsWhenFewEnough) {
  const struct {
    const char *key;
    QList<QString> candidates;
    const char *near; // nullptr: none
  } cases[] = {
      {"Right-click to open",
       {"Right click to open the box", "Right-click to open!"},
       "Right-click to open!"},
      {"Stone", {"Stones"}, "Stones"},
      {"Magic Workbench", {"magic workbenches"}, "magic workbenches"}, // letter case aside
      {"Hello", {"Hallo", "Hullo"}, "Hallo"},                          // the first of equals
      {"ab", {"abc"}, "abc"},
      {"Stone", {"Stop"}, nullptr},              // two edits of five: too many
      {"OK", {"No"}, nullptr},                   // the whole text
      {"Hello", {"HELLO"}, nullptr},             // the same text: no new wording
      {"Glowing Crystal Ore", {"Ore"}, nullptr}, // too short to be the same text
      {"", {"a", ""}, nullptr},
  };
  for (const auto &c : cases) {
    QString near;
    EXPECT_EQ(NearText(c.key, c.candidates, &near), c.near != nullptr) << c.key;
    if (c.near) {
      EXPECT_EQ(near, QString::fromUtf8(c.near)) << c.key;
    }
  }
}

TEST(LikelyPlayerText, LabelsAndSentencesButNoCode) {
  const char *read[] = {"Stone",      "Left-click",         "Done!",   "Don't",
                        "Hello, %s!", "Speed: %d",          "石头",    "Été",
                        "(Empty)",    "Press %1$s to open", "§aReady", "Too many items in {0}"};
  const char *code[] = {"inventory",
                        "maxHealth",
                        "ItemStack",
                        "RED",
                        "MAX_VALUE",
                        "item.mymod.sword",
                        "minecraft:stone",
                        "net/example/Gui",
                        "com.example.Mod",
                        "%d",
                        "%s/%s",
                        "1.12.2",
                        "v2",
                        "#FFFFFF",
                        "https://example.com/x",
                        "(I)Ljava/lang/String;",
                        "§a§l",
                        "{0}",
                        "A",
                        "config.json",
                        "<init>"};
  for (const char *text : read) {
    EXPECT_TRUE(LikelyPlayerText(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(LikelyPlayerText(QByteArrayView(text))) << text;
  }
  for (const char *text : code) {
    EXPECT_FALSE(LikelyPlayerText(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(LikelyPlayerText(QByteArrayView(text))) << text;
  }
}

// The verdict on UTF-8 bytes, which judges ASCII texts without decoding them, is the verdict on
// the decoded text: label-like texts, mutated, and random runs of the characters the rule
// looks at.
TEST(LikelyPlayerText, BytesJudgedAsTheirText) {
  std::mt19937 random(7);
  const auto pick = [&random](std::string_view from) { return from[random() % from.size()]; };
  const auto some = [&](std::string_view from, unsigned most) {
    std::string out;
    for (unsigned n = random() % (most + 1); n > 0; --n)
      out += pick(from);
    return out;
  };
  constexpr std::string_view kLower = "abcxyz", kUpper = "ABCXYZ";
  constexpr std::string_view kAny = "aZb Q\t\n\r\x0b\"'([<>)]-.,:;!?_/$015#+%{}\x01\x7f";
  // Format specifiers and placeholders, whole and broken, which the rule sets aside.
  const std::string_view codes[] = {
      "%s",  "%d", "%1$s", "%-5.2f", "%05d", "%%",          "%,d", "%(<x", "% d", "%5.d",
      "%1$", "%",  "%.f",  "%2$-3s", "{0}",  "{12,number}", "{x}", "{",    "{1",  "{}"};
  int likely = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      text = some(" \t\"'([<", 2) + pick(kUpper) + some(kLower, 3);
      if (random() % 2)
        text += "'" + some(kLower, 2);
      for (unsigned n = random() % 3; n > 0; --n)
        text += "-" + std::string(1, pick(random() % 2 ? kLower : kUpper)) + some(kLower, 2);
      text += some(".,:;!?\"')]> \n", 3);
      for (unsigned n = random() % 3; n > 0; --n) // a few characters changed
        text[random() % text.size()] = pick(kAny);
    } else {
      text = some(kAny, 10);
    }
    for (unsigned n = random() % 3; n > 0; --n)
      text.insert(random() % (text.size() + 1), codes[random() % std::size(codes)]);
    if (random() % 50 == 0)
      text.insert(random() % (text.size() + 1), "\u00e9"); // not ASCII: the long way
    const bool expected = LikelyPlayerText(QString::fromStdString(text));
    ASSERT_EQ(LikelyPlayerText(QByteArrayView(text.data(), text.size())), expected) << text;
    likely += expected;
  }
  EXPECT_GT(likely, 10000); // the generator reaches both verdicts often
}

// The rule's walks give the verdicts of the regular expressions it was first written with: on
// cases at the patterns' edges, and on random runs of the characters they turn on (formatting
// codes, both placeholder forms, the label's punctuation, a character outside the BMP, a lone
// surrogate, line breaks), both as a string and as UTF-8 bytes.
TEST(LikelyPlayerText, GivesTheVerdictsOfItsRegularExpressions) {
  const char16_t *cases[] = {
      u"§",
      u"§\n§aStone",
      u"Stone§",
      u"§\U0001F600Stone",
      u"§§Stone",
      u"%1$",
      u"%1$$s Stone",
      u"%05.2fStone",
      u"%.s Stone",
      u"%-#+ 0,(<5.3e",
      u"{1}}Stone",
      u"{1\n}Stone",
      u"{x}Stone",
      u"Don’t",
      u"Don’T",
      u"Stone…",
      u"Left-Right-click",
      u"Left--click",
      u"L-a",
      u"Stone'",
      u"\"(Stone)\"",
      u"Stone\n",
      u"\U0001F600",
      u"Stone\xD800",
      u"%s \xD800",
      u"\xDC00%d Stone",
  };
  for (const char16_t *text : cases) {
    const QString string = QString::fromUtf16(text);
    EXPECT_EQ(LikelyPlayerText(string), test::ReferenceLikelyPlayerText(string))
        << string.toStdString();
  }

  std::mt19937 random(11);
  const QList<QString> pieces = {u"§"_qs,
                                 u"%"_qs,
                                 u"{"_qs,
                                 u"}"_qs,
                                 u"$"_qs,
                                 u"1"_qs,
                                 u"0"_qs,
                                 u"."_qs,
                                 u"-"_qs,
                                 u"#"_qs,
                                 u"+"_qs,
                                 u","_qs,
                                 u"("_qs,
                                 u"<"_qs,
                                 u" "_qs,
                                 u"\n"_qs,
                                 u"\t"_qs,
                                 u"\""_qs,
                                 u"'"_qs,
                                 u"’"_qs,
                                 u"…"_qs,
                                 u"["_qs,
                                 u"]"_qs,
                                 u">"_qs,
                                 u")"_qs,
                                 u"!"_qs,
                                 u"a"_qs,
                                 u"z"_qs,
                                 u"A"_qs,
                                 u"Z"_qs,
                                 u"s"_qs,
                                 u"d"_qs,
                                 u"Stone"_qs,
                                 u"é"_qs,
                                 u"石"_qs,
                                 u"\U0001F600"_qs,
                                 u"_"_qs,
                                 u"/"_qs,
                                 QString(QChar(0xD800)),
                                 QString(QChar(0xDC00))};
  for (int round = 0; round < 100000; ++round) {
    const QString text = test::Pieces(random, pieces, 8);
    const bool expected = test::ReferenceLikelyPlayerText(text);
    ASSERT_EQ(LikelyPlayerText(text), expected) << text.toStdString();
    if (text.isValidUtf16()) {
      const QByteArray utf8 = text.toUtf8();
      ASSERT_EQ(LikelyPlayerText(QByteArrayView(utf8)), expected) << text.toStdString();
    }
  }
}

class CheckFixture : public testing::Test {
protected:
  void SetUp() override {
    tree.write("build/a/Blocks.class",
               test::ClassBytes({"Stone", "Dirt", "Glowing Crystal Ore!", "Stone!!"}));
    tree.write("build/b/Blocks.class", test::ClassBytes({"Sand"}));
    tree.write("build/c/Items.class", test::ClassBytes({"Dirt", "Sword", "Sword"}));
  }
  NativePath path(const char *relative) const { return tree.path(relative); }
  test::TempTree tree;
};

TEST_F(CheckFixture, EveryStatus) {
  const QList<PackEntry> pack = {
      E("Blocks.class", "Stone"),               // in a/Blocks
      E("Blocks.class", "sand"),                // in b/Blocks, letter case aside
      E("Blocks.class", "Sword"),               // only in Items
      E("Blocks.class", "Glowing Crystal Ore"), // reworded
      E("Blocks.class", "Stone!"),              // its nearest is Stone, which has an entry
      E("Blocks.class", "Totally different"),
      E("Items.class", "Dirt"),    // in Items, and in a/Blocks too
      E("Missing.class", "Stone"), // no such class file
      E("Items.class", "Hello %s", "你好"),
  };
  const PackCheckResult result = CheckPack(pack, tree.path("build"), {});
  ASSERT_EQ(result.entries.size(), pack.size());
  const struct {
    EntryStatus status;
    QList<NativePath> classes;
    const char *near;
  } expected[] = {
      {EntryStatus::Applies, {path("build/a/Blocks.class")}, nullptr},
      {EntryStatus::Applies, {path("build/b/Blocks.class")}, nullptr},
      {EntryStatus::Moved, {path("build/c/Items.class")}, nullptr},
      {EntryStatus::Gone, {}, "Glowing Crystal Ore!"},
      {EntryStatus::Gone, {}, "Stone!!"},
      {EntryStatus::Gone, {}, nullptr},
      {EntryStatus::Applies, {path("build/c/Items.class")}, nullptr},
      {EntryStatus::Moved, {path("build/a/Blocks.class")}, nullptr},
      {EntryStatus::Gone, {}, nullptr},
  };
  for (qsizetype i = 0; i < pack.size(); ++i) {
    SCOPED_TRACE(pack[i].key.toStdString());
    const EntryCheck &check = result.entries[i];
    EXPECT_EQ(check.entry, pack[i]);
    EXPECT_EQ(check.status, expected[i].status);
    EXPECT_EQ(check.classes, expected[i].classes);
    EXPECT_EQ(check.hasNear, expected[i].near != nullptr);
    EXPECT_EQ(check.near, QString::fromUtf8(expected[i].near ? expected[i].near : ""));
  }
  EXPECT_TRUE(result.entries[8].problems.has(TranslationProblem::Format));
  EXPECT_TRUE(result.entries[0].problems.empty());
  EXPECT_EQ(result.classFiles, 3);
  EXPECT_FALSE(result.cancelled);
}

// Sections name class files letter case aside, for names in ASCII and beyond.
TEST(CheckSections, NamedLikeTheirClassFilesLetterCaseAside) {
  test::TempTree tree;
  tree.write("build/Blocks.class", test::ClassBytes({"Stone"}));
  tree.write("build/Größe.class", test::ClassBytes({"Heavy Rock"}));
  const QList<PackEntry> pack = {E("BLOCKS.CLASS", "stone"), E("gRÖSSE.class", "Heavy Rock"),
                                 E("GRÖßE.Class", "heavy rock"), E("Größe.class", "Stone")};
  const PackCheckResult result = CheckPack(pack, tree.path("build"), {});
  const EntryStatus expected[] = {EntryStatus::Applies, EntryStatus::Moved, EntryStatus::Applies,
                                  EntryStatus::Moved};
  ASSERT_EQ(result.entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(result.entries[i].status, expected[i]) << i;
}

TEST_F(CheckFixture, ProgressAndCancel) {
  std::atomic<bool> cancel{false};
  QList<qsizetype> seen;
  PackCheckOptions options;
  options.progress = [&](qsizetype done, qsizetype total) {
    seen.append(done);
    EXPECT_EQ(total, 3);
  };
  EXPECT_FALSE(CheckPack({E("Blocks.class", "Stone")}, tree.path("build"), options).cancelled);
  EXPECT_EQ(seen, QList<qsizetype>({1, 2, 3}));

  options.cancel = &cancel;
  options.progress = [&](qsizetype, qsizetype) { cancel = true; };
  const PackCheckResult stopped =
      CheckPack({E("Blocks.class", "Stone")}, tree.path("build"), options);
  EXPECT_TRUE(stopped.cancelled);
}

// Asked to hand the entries over before the worklist, the check gives them as the one-pass
// check does; its progress counts both passes. (The worklist of both: Worklist.RealClasses.)
TEST_F(CheckFixture, EntriesFirstThenTheWorklist) {
  const QList<PackEntry> pack = {E("Blocks.class", "Stone"), E("Blocks.class", "Sword"),
                                 E("Blocks.class", "Glowing Crystal Ore"),
                                 E("Items.class", "Hello %s", "你好")};
  PackCheckOptions once;
  once.worklist = true;
  once.allLiterals = true;
  const PackCheckResult single = CheckPack(pack, tree.path("build"), once);

  PackCheckOptions twice = once;
  std::optional<PackCheckResult> early;
  QList<qsizetype> seen;
  twice.progress = [&](qsizetype done, qsizetype total) {
    seen.append(done);
    EXPECT_EQ(total, 6);
  };
  twice.entriesChecked = [&](const PackCheckResult &checked) {
    EXPECT_TRUE(checked.worklist.isEmpty());
    EXPECT_EQ(seen.size(), 3); // after the first pass, before the second
    early = checked;
  };
  const PackCheckResult result = CheckPack(pack, tree.path("build"), twice);
  ASSERT_TRUE(early.has_value());
  EXPECT_EQ(seen, QList<qsizetype>({1, 2, 3, 4, 5, 6}));
  for (const PackCheckResult *checked : {&std::as_const(*early), &result}) {
    ASSERT_EQ(checked->entries.size(), single.entries.size());
    for (qsizetype i = 0; i < single.entries.size(); ++i) {
      EXPECT_EQ(checked->entries[i].status, single.entries[i].status) << i;
      EXPECT_EQ(checked->entries[i].classes, single.entries[i].classes) << i;
      EXPECT_EQ(checked->entries[i].near, single.entries[i].near) << i;
      EXPECT_EQ(checked->entries[i].problems, single.entries[i].problems) << i;
    }
  }
}

// A caller that only carries the pack over asks for neither problems nor near texts: the
// statuses and class files stay as they are, the rest is left empty.
TEST_F(CheckFixture, StatusesAloneWithoutProblemsOrNearTexts) {
  const QList<PackEntry> pack = {E("Blocks.class", "Stone"),
                                 E("Blocks.class", "Glowing Crystal Ore"),
                                 E("Items.class", "Hello %s", "你好")};
  const PackCheckResult full = CheckPack(pack, tree.path("build"), {});
  PackCheckOptions bare;
  bare.problems = false;
  bare.nearTexts = false;
  const PackCheckResult result = CheckPack(pack, tree.path("build"), bare);
  ASSERT_EQ(result.entries.size(), full.entries.size());
  for (qsizetype i = 0; i < full.entries.size(); ++i) {
    EXPECT_EQ(result.entries[i].status, full.entries[i].status) << i;
    EXPECT_EQ(result.entries[i].classes, full.entries[i].classes) << i;
    EXPECT_TRUE(result.entries[i].problems.empty()) << i;
    EXPECT_FALSE(result.entries[i].hasNear) << i;
  }
  EXPECT_TRUE(full.entries[1].hasNear); // so the case shows something left out
  EXPECT_FALSE(full.entries[2].problems.empty());
}

TEST(CheckBuilds, NothingThereIsAnError) {
  test::TempTree tree;
  EXPECT_THROW(CheckPack({}, tree.path("missing"), {}), Error);
  tree.mkdir("empty");
  const PackCheckResult empty = CheckPack({E("A.class", "x")}, tree.path("empty"), {});
  EXPECT_EQ(empty.classFiles, 0);
  ASSERT_EQ(empty.entries.size(), 1);
  EXPECT_EQ(empty.entries.status(0), EntryStatus::Gone);
}

TEST(Worklist, RealClasses) {
  BRENVIK_SKIP_WITHOUT_JAVAC();
  test::TempTree tree;
  const NativePath classes = test::CompileJava(
      tree, {{"net/example/Gui.java", R"(package net.example;
public class Gui {
  public String Done = "Done";
  public String[] texts() {
    return new String[] {"Stone", "Press %s to open", "Press %s to open", "inventory",
        "item.mymod.sword", "minecraft:stone", "maxHealth", "java is fun", "Covered text"};
  }
  public String longText() {
    return "A text of more than two hundred and fifty-five bytes is never yielded by the scanner "
        + "at its true length, so a pack could not carry it: it has no place in the worklist, "
        + "however readable it is, since the key would not match anything the game looks up, "
        + "whatever a translator wrote for it.";
  }
}
)"},
             {"net/example/Colour.java", "package net.example; enum Colour { RED, Green }"}});
  tree.write("classes/net/example/Broken.class", test::ClassBytes({"Broken text"}));

  const struct {
    bool all;
    QStringList expected; // class: text (shared marked with *)
  } cases[] = {
      {false, {"Colour.class: Green*", "Gui.class: Done*", "Gui.class: Press %s to open"}},
      {true,
       {"Colour.class: RED*", "Colour.class: Green*", "Gui.class: Done*",
        "Gui.class: Press %s to open", "Gui.class: inventory", "Gui.class: item.mymod.sword",
        "Gui.class: minecraft:stone", "Gui.class: maxHealth"}},
  };
  // The pack covers one text of Gui, letter case aside for section and key; its entry of a class
  // file the build lacks moved to Gui, which the carried pack covers too.
  const QList<PackEntry> pack = {E("gui.CLASS", "covered TEXT"), E("Other.class", "Stone")};
  for (const auto &c : cases) {
    PackCheckOptions options;
    options.entries = false;
    options.worklist = true;
    options.allLiterals = c.all;
    const PackCheckResult result = CheckPack(pack, classes, options);
    QStringList got;
    for (const WorkItem &item : result.worklist) {
      got.append(item.section + ": " + item.text + (item.shared ? "*" : ""));
      EXPECT_EQ(item.section, QString::fromUtf8(FileNamePart(item.classPath)));
    }
    EXPECT_EQ(got, c.expected) << (c.all ? "all" : "players");

    // With the entries checked and handed over first, the worklist's own pass lists the same.
    PackCheckOptions twoPasses = options;
    twoPasses.entries = true;
    bool handed = false;
    twoPasses.entriesChecked = [&handed](const PackCheckResult &) { handed = true; };
    QStringList second;
    for (const WorkItem &item : CheckPack(pack, classes, twoPasses).worklist)
      second.append(item.section + ": " + item.text + (item.shared ? "*" : ""));
    EXPECT_TRUE(handed);
    EXPECT_EQ(second, got);
    EXPECT_EQ(result.notClassFiles, QList<NativePath>({classes + "/net/example/Broken.class"}));
    EXPECT_TRUE(result.entries.isEmpty());
  }
}

} // namespace
} // namespace brenvik
