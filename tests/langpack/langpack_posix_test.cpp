// Saving a language pack where POSIX decides: permission bits, links, owners.
#include "langpack/langpack.h"
#include "platform/error.h"
#include "platform/utf8.h"
#include "support/temp_tree.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvik {
namespace {

// Each test builds a small tree of files, folders or links, saves a one-row pack through
// WriteLanguagePack or CreateLanguagePack, then checks both the bytes and the file's metadata. The
// tests differ in the user they need: the failure cases depend on permission bits being enforced,
// while the owner case runs only as root.
PackEntry Row(const char *cls, const char *one, const char *two) {
  // Not QString::fromUtf8, which drops a leading U+FEFF.
  return {DecodeUtf8(cls), DecodeUtf8(one), DecodeUtf8(two)};
}

// Hidden names are listed too, so a leftover temporary whose name starts with a dot would also
// show. QDir sorts by name by default, which the expected lists rely on.
QStringList Entries(const NativePath &folder) {
  return QDir(QString::fromUtf8(folder))
      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(LanguagePackOnPosix, FailedWriteLeavesEarlierFileAndNamesThePathAndTheReason) {
  test::TempTree tree;
  const QList<PackEntry> rows = {Row("A.class", "k", "v")};
  const NativePath readOnly = tree.write("ro.ini", "old");
  ASSERT_EQ(::chmod(readOnly.constData(), 0444), 0);
  const NativePath closedFolder = tree.mkdir("closed");
  ASSERT_EQ(::chmod(closedFolder.constData(), 0555), 0);
  const struct {
    NativePath target;
    int reason;
  } cases[] = {{tree.path("missing/p.ini"), ENOENT},
               {tree.mkdir("folder.ini"), EISDIR},
               {readOnly, EACCES},
               {closedFolder + "/p.ini", EACCES}};
  // Root is not held back by permission bits, so the two EACCES cases need an ordinary user. This
  // comes after the chmod calls and stays in force until the test ends.
  test::Unprivileged user;
  for (const auto &c : cases) {
    for (const bool replace : {true, false}) {
      try {
        if (replace)
          WriteLanguagePack(c.target, rows);
        else if (!CreateLanguagePack(c.target, rows))
          continue; // the read-only pack is there: nothing to create, which is no failure
        ADD_FAILURE() << "no error for " << c.target.constData();
      } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + QString::fromUtf8(c.target) +
                                   u'\n' + QString::fromLocal8Bit(std::strerror(c.reason)));
      }
    }
  }
  EXPECT_EQ(test::ReadFile(readOnly), QByteArray("old"));
  EXPECT_EQ(Entries(tree.root()), QStringList({"closed", "folder.ini", "ro.ini"}));
  EXPECT_TRUE(Entries(closedFolder).isEmpty());
}

TEST(LanguagePackOnPosix, LinksHaveTheirTargetWritten) {
  test::TempTree tree;
  const NativePath target = tree.write("real/pack.ini", "old");
  const NativePath link = tree.path("link.ini");
  // A relative target is resolved from the link's own folder, not from the working directory.
  ASSERT_EQ(::symlink("real/pack.ini", link.constData()), 0);
  const NativePath dangling = tree.path("dangling.ini");
  ASSERT_EQ(::symlink("real/later.ini", dangling.constData()), 0);

  WriteLanguagePack(link, {Row("A.class", "k", "v")});
  // The 0 is the number of rows left out, inside an optional that is empty when a file is already
  // there. A link to a missing file therefore counts as nothing there.
  EXPECT_EQ(CreateLanguagePack(dangling, {Row("B.class", "k", "v")}), 0);
  struct stat st;
  // lstat looks at the link itself. A save that renamed its new file over the link would leave a
  // regular file here.
  ASSERT_EQ(::lstat(link.constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(dangling.constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(test::ReadFile(target), QByteArray("[A.class]\r\nk=v\r\n"));
  EXPECT_EQ(test::ReadFile(tree.path("real/later.ini")), QByteArray("[B.class]\r\nk=v\r\n"));
}

TEST(LanguagePackOnPosix, ReplacingKeepsOwnerAndMode) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another user";
  test::TempTree tree;
  const NativePath path = tree.write("pack.ini", "old");
  ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.constData(), 0640), 0);
  WriteLanguagePack(path, {Row("A.class", "k", "v")});
  struct stat st;
  ASSERT_EQ(::stat(path.constData(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(test::ReadFile(path), QByteArray("[A.class]\r\nk=v\r\n"));
}

} // namespace
} // namespace brenvik
