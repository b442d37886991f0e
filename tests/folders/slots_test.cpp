// Opening a folder into a slot, the checks before a comparison, and folder arguments.
#include "folders/slots.h"
#include "model/texts.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brenvik {
namespace {

TEST(Slots, OpeningWithClassFilesSetsTextLookAndStatus) {
  test::TempTree tree;
  tree.write("mods/foo/a.class", "x");
  tree.write("mods/foo/sub/b.class", "x");
  FolderSlot slot = InitialSlot(text::FirstFolderPrompt());
  QString status;
  EXPECT_EQ(OpenFolder(slot, tree.path("mods/foo"), &status), std::nullopt);
  EXPECT_EQ(slot.text, QStringLiteral("【2个】") + QString::fromUtf8(tree.path("mods/foo")));
  EXPECT_TRUE(slot.enabled);
  EXPECT_EQ(slot.files.size(), 2);
  EXPECT_EQ(status, QStringLiteral("打开【foo】文件夹成功，共有【2】个class文件"));
}

TEST(Slots, OpeningWithoutClassFilesEmptiesListButKeepsTextAndLook) {
  test::TempTree tree;
  tree.write("full/a.class", "x");
  tree.write("empty/readme.txt", "x");
  FolderSlot slot = InitialSlot(text::SecondFolderPrompt());
  QString status = QStringLiteral("before");
  ASSERT_EQ(OpenFolder(slot, tree.path("full"), nullptr), std::nullopt);
  const QString shown = slot.text;
  EXPECT_EQ(OpenFolder(slot, tree.path("empty"), &status), text::NoClassFiles());
  EXPECT_TRUE(slot.files.isEmpty());
  EXPECT_EQ(slot.text, shown);
  EXPECT_TRUE(slot.enabled);
  EXPECT_EQ(status, QStringLiteral("before"));
}

TEST(Slots, FolderNameAndSlotText) {
  EXPECT_EQ(FolderName("/mods/foo"), QStringLiteral("foo"));
  EXPECT_EQ(FolderName("/"), QString());
  EXPECT_EQ(FolderName("relative"), QStringLiteral("relative"));
  EXPECT_EQ(SlotText(12, "/mods/foo"), QStringLiteral("【12个】/mods/foo"));
  // A name with a placeholder in it is not taken for one.
  EXPECT_EQ(text::FolderOpened("%2", 3),
            QStringLiteral("打开【%2】文件夹成功，共有【3】个class文件"));
}

TEST(Slots, ComparisonChecksInOrder) {
  const auto opened = [](const char *text, int files) {
    FolderSlot slot{QString::fromUtf8(text), true, {}};
    for (int i = 0; i < files; ++i)
      slot.files.append("f");
    return slot;
  };
  const FolderSlot first0 = InitialSlot(text::FirstFolderPrompt());
  const FolderSlot second0 = InitialSlot(text::SecondFolderPrompt());
  struct Case {
    FolderSlot first, second;
    std::optional<QString> notice;
  };
  const Case cases[] = {
      {first0, second0, text::OpenBothFolders()},
      {opened("【1个】/a", 1), second0, text::OpenBothFolders()},
      {first0, opened("【1个】/b", 1), text::OpenBothFolders()},
      {opened("【1个】/a", 1), opened("【1个】/a", 1), text::SameFolderTwice()},
      {opened("【1个】/a", 1), opened("【2个】/a", 1), std::nullopt}, // counts on screen differ
      {opened("【1个】/a", 1), opened("【1个】/b", 2), text::CountsDiffer()},
      {opened("【1个】/a", 0), opened("【1个】/b", 0), std::nullopt},
      {opened("【3个】/a", 3), opened("【3个】/b", 3), std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ComparisonRefusal(c.first, c.second), c.notice) << c.first.text.toStdString();
}

TEST(Slots, FolderArgumentsAreMadeAbsoluteAndClean) {
  struct Case {
    const char *in, *out;
  };
  for (const Case &c : {Case{"/a/b/", "/a/b"}, Case{"/a//b/./c/..", "/a/b"}, Case{"/", "/"},
                        Case{"//", "/"}, Case{"/..", "/"}, Case{"/a/b.class", "/a/b.class"}})
    EXPECT_EQ(CleanFolderPath(c.in), NativePath(c.out)) << c.in;
  const NativePath relative = CleanFolderPath("some/dir/");
  EXPECT_TRUE(relative.startsWith('/'));
  EXPECT_TRUE(relative.endsWith("/some/dir"));
}

} // namespace
} // namespace brenvik
