// Opening a folder into a slot, the checks before a comparison, and folder arguments.
#include "folders/slots.h"
#include "messages/texts.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brenvik {
namespace {

TEST(Slots, OpeningWithClassFilesSetsTextLookAndStatus) {
  test::TempTree tree;
  tree.write("mods/foo/a.class", "x");
  tree.write("mods/foo/sub/b.class", "x");
  FolderSlot slot = InitialSlot(text::FirstFolderPrompt());
  EXPECT_EQ(OpenFolder(slot, tree.path("mods/foo")), std::nullopt);
  EXPECT_EQ(slot.text, QStringLiteral("【2个】") + DisplayPath(tree.path("mods/foo")));
  EXPECT_TRUE(slot.enabled);
  EXPECT_TRUE(slot.isOpened());
  EXPECT_EQ(slot.files().size(), 2);
  EXPECT_EQ(text::FolderOpened(slot),
            QStringLiteral("打开【foo】文件夹成功，共有【2】个class文件"));
}

TEST(Slots, OpeningWithoutClassFilesKeepsTheEarlierBuildTextAndLook) {
  test::TempTree tree;
  tree.write("full/a.class", "x");
  tree.write("empty/readme.txt", "x");
  FolderSlot slot = InitialSlot(text::SecondFolderPrompt());
  ASSERT_EQ(OpenFolder(slot, tree.path("full")), std::nullopt);
  const QString shown = slot.text;
  const std::shared_ptr<const Build> earlier = slot.build;
  EXPECT_EQ(OpenFolder(slot, tree.path("empty")), SlotRefusal::NoClassFiles);
  EXPECT_EQ(slot.build, earlier); // what the slot shows is what a comparison reads
  EXPECT_EQ(slot.files(), FileList({tree.path("full/a.class")}));
  EXPECT_EQ(slot.text, shown);
  EXPECT_TRUE(slot.enabled);

  // Before any opening there is nothing to keep.
  FolderSlot fresh = InitialSlot(text::FirstFolderPrompt());
  EXPECT_EQ(OpenFolder(fresh, tree.path("empty")), SlotRefusal::NoClassFiles);
  EXPECT_FALSE(fresh.isOpened());
  EXPECT_EQ(fresh.text, text::FirstFolderPrompt());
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
  test::TempTree tree;
  for (const char *name : {"a/1.class", "b/1.class", "c/1.class", "c/2.class", "d/1.class",
                           "d/2.class", "d/3.class", "e/1.class", "e/2.class", "e/3.class"})
    tree.write(name, "x");
  // A slot opened on a folder of the tree; the slot's text plays no part in the checks.
  const auto opened = [&tree](const char *folder) {
    FolderSlot slot = InitialSlot(text::FirstFolderPrompt());
    EXPECT_EQ(OpenFolder(slot, tree.path(folder)), std::nullopt);
    slot.text = QStringLiteral("shown");
    return slot;
  };
  const FolderSlot first0 = InitialSlot(text::FirstFolderPrompt());
  const FolderSlot second0 = InitialSlot(text::SecondFolderPrompt());
  struct Case {
    FolderSlot first, second;
    std::optional<SlotRefusal> refusal;
  };
  const Case cases[] = {
      {first0, second0, SlotRefusal::OpenBothFolders},
      {opened("a"), second0, SlotRefusal::OpenBothFolders},
      {first0, opened("b"), SlotRefusal::OpenBothFolders},
      {opened("a"), opened("a"), SlotRefusal::SameFolderTwice},
      {opened("a"), opened("c"), SlotRefusal::CountsDiffer},
      {opened("a"), opened("b"), std::nullopt},
      {opened("d"), opened("e"), std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ComparisonRefusal(c.first, c.second), c.refusal)
        << DisplayPath(c.first.files().value(0)).toStdString() << " / "
        << DisplayPath(c.second.files().value(0)).toStdString();

  // The same folder opened twice is refused even when it changed in between.
  FolderSlot before = opened("a");
  tree.write("a/2.class", "x");
  EXPECT_EQ(ComparisonRefusal(before, opened("a")), SlotRefusal::SameFolderTwice);
}

TEST(Slots, FolderArgumentsAreMadeAbsoluteAndClean) {
  struct Case {
    const char *in, *out;
  };
#ifdef _WIN32
  // Either separator is taken; a path without a drive is on the current folder's drive.
  const NativePath drive = CleanFolderPath(".").left(2);
  ASSERT_TRUE(drive.endsWith(':'));
  const Case cases[] = {{"C:/a/b/", "C:/a/b"},
                        {"C:\\a\\\\b\\.\\c\\..", "C:/a/b"},
                        {"C:/", "C:/"},
                        {"C:/..", "C:/"},
                        {"C:\\a\\b.class", "C:/a/b.class"},
                        {"//server/share/a/", "//server/share/a"}};
  EXPECT_EQ(CleanFolderPath("/a//b/"), drive + "/a/b");
  const NativePath root = drive + '/';
#else
  const Case cases[] = {{"/a/b/", "/a/b"}, {"/a//b/./c/..", "/a/b"},    {"/", "/"}, {"//", "/"},
                        {"/..", "/"},      {"/a/b.class", "/a/b.class"}};
  const NativePath root = "/";
#endif
  for (const Case &c : cases)
    EXPECT_EQ(CleanFolderPath(c.in), NativePath(c.out)) << c.in;
  const NativePath relative = CleanFolderPath("some/dir/");
  EXPECT_TRUE(relative.startsWith(root)) << relative.constData();
  EXPECT_TRUE(relative.endsWith("/some/dir"));
}

} // namespace
} // namespace brenvik
