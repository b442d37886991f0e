// Jars inside a build's META-INF/jars and META-INF/jarjar: listed in their place, read, refused
// when nested too deep, in a jar build and in a folder build alike.
#include "modbuild/build.h"
#include "platform/error.h"
#include "support/builds.h"
#include "support/jar_fixture.h"
#include "support/temp_tree.h"

#include <functional>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

// The bytes of a jar holding `entries`.
QByteArray JarBytes(const test::TempTree &tree, const std::vector<test::JarEntry> &entries) {
  static int made = 0;
  return test::ReadFile(
      test::WriteJar(tree.path("made" + QByteArray::number(++made) + ".jar"), entries));
}

// A mod's tree: own classes, two nested libraries (one with a library of its own), and jars
// that are no nested builds (elsewhere, deeper, hidden, or not named .jar).
std::vector<test::JarEntry> ModEntries(const test::TempTree &tree) {
  const QByteArray inner = JarBytes(tree, {{"in/I.class", "inner"}});
  const QByteArray lib = JarBytes(tree, {{"l/B.class", "lib"},
                                         {"META-INF/jars/inner.jar", inner},
                                         {"META-INF/jars/.hidden.jar", inner}});
  const QByteArray forge = JarBytes(tree, {{"f/F.class", "forge"}, {"f/G.class", "forge2"}});
  return {{"net/A.class", "mod"},
          {"META-INF/jars/lib.jar", lib},
          {"META-INF/jarjar/forge.JAR", forge},
          {"META-INF/jars/deeper/other.jar", inner},
          {"META-INF/jars/.hidden.jar", inner},
          {"META-INF/jars/lib.zip", inner},
          {"libs/plain.jar", inner},
          {"Z.class", "last"}};
}

// The listing of the mod's tree, relative to the build, with what each file holds.
const std::vector<std::pair<NativePath, QByteArray>> kModListing = {
    {"Z.class", "last"},
    {"META-INF/jarjar/forge.JAR!/f/F.class", "forge"},
    {"META-INF/jarjar/forge.JAR!/f/G.class", "forge2"},
    {"META-INF/jars/lib.jar!/l/B.class", "lib"},
    {"META-INF/jars/lib.jar!/META-INF/jars/inner.jar!/in/I.class", "inner"},
    {"net/A.class", "mod"},
};

TEST(NestedJars, JarAndFolderBuildsListAndReadThemInTheirPlace) {
  test::TempTree tree;
  const std::vector<test::JarEntry> entries = ModEntries(tree);
  const NativePath jar = test::WriteJar(tree.path("mod.jar"), entries);
  for (const test::JarEntry &e : entries)
    tree.write("unpacked/" + e.name, e.bytes);
  for (const NativePath &path : {jar, tree.path("unpacked")}) {
    const std::shared_ptr<const Build> build = Build::Open(path);
    FileList expected;
    for (const auto &[name, bytes] : kModListing)
      expected.append(path + (path == jar ? "!/" : "/") + name);
    ASSERT_EQ(build->files(), expected);
    for (qsizetype i = 0; i < build->size(); ++i) {
      const QByteArray &bytes = kModListing[static_cast<size_t>(i)].second;
      EXPECT_EQ(ReadAll(*build->open(i)), bytes) << expected[i].constData();
      EXPECT_EQ(test::ReadNamedFile(expected[i]), bytes) << expected[i].constData();
    }
  }
}

// A jar large enough that its listing is made on every core: the same files in the same places
// as its unpacked folder, around a nested jar, each read as what it holds.
TEST(NestedJars, ManyEntriesAroundANestedJarListAndReadInTheirPlace) {
  test::TempTree tree;
  std::vector<test::JarEntry> entries = {
      {"META-INF/jars/lib.jar", JarBytes(tree, {{"l/B.class", "lib"}})}};
  for (int i = 0; i < 40000; ++i) { // folders before and after META-INF, in reverse order
    const QByteArray name = (i % 2 ? "a" : "z") + QByteArray::number(i % 7) + "/C" +
                            QByteArray::number(39999 - i) + ".class";
    entries.push_back({name, name});
  }
  const NativePath jar = test::WriteJar(tree.path("many.jar"), entries);
  for (const test::JarEntry &e : entries)
    tree.write("unpacked/" + e.name, e.bytes);
  const std::shared_ptr<const Build> fromJar = Build::Open(jar);
  const std::shared_ptr<const Build> fromFolder = Build::Open(tree.path("unpacked"));
  ASSERT_EQ(fromJar->size(), 40001);
  ASSERT_EQ(fromFolder->size(), 40001);
  for (qsizetype i = 0; i < fromJar->size(); ++i) {
    const NativePath inJar = fromJar->files()[i].mid(jar.size() + 2);
    ASSERT_EQ(inJar, fromFolder->files()[i].mid(tree.path("unpacked/").size())) << i;
    if (i % 1000 == 0 || inJar.contains('!')) {
      const QByteArray bytes = inJar.contains('!') ? QByteArray("lib") : inJar;
      EXPECT_EQ(ReadAll(*fromJar->open(i)), bytes) << inJar.constData();
      EXPECT_EQ(ReadAll(*fromFolder->open(i)), bytes) << inJar.constData();
    }
  }
}

// A chain of jars, each in the META-INF/jars of the one before; the last holds A.class.
QByteArray Chain(const test::TempTree &tree, int jars) {
  QByteArray bytes = JarBytes(tree, {{"A.class", "deep"}});
  for (int i = 1; i < jars; ++i)
    bytes = JarBytes(tree, {{"META-INF/jars/j.jar", bytes}});
  return bytes;
}

TEST(NestedJars, FourDeepAreReadAndDeeperIsRefused) {
  test::TempTree tree;
  const NativePath four = tree.path("four.jar");
  test::WriteBytes(four, JarBytes(tree, {{"META-INF/jars/j.jar", Chain(tree, 4)}}));
  const NativePath deep = four + "!" + QByteArray("/META-INF/jars/j.jar!").repeated(4) + "/A.class";
  EXPECT_EQ(Build::Open(four)->files(), FileList({deep}));
  EXPECT_EQ(test::ReadNamedFile(deep), QByteArray("deep"));

  const NativePath five = tree.path("five.jar");
  test::WriteBytes(five, JarBytes(tree, {{"META-INF/jars/j.jar", Chain(tree, 5)}}));
  const NativePath fourth = five + "!" + QByteArray("/META-INF/jars/j.jar!").repeated(4);
  const QString refusal =
      QStringLiteral("Cannot read \"META-INF/jars/j.jar\" in \"%1\": jars nested more than 4 deep "
                     "are not read")
          .arg(DisplayPath(fourth.chopped(1)));
  for (const auto &open : {std::function([&] { Build::Open(five); }), std::function([&] {
                             Build::OpenFile(fourth + "/META-INF/jars/j.jar!/A.class");
                           })}) {
    try {
      open();
      ADD_FAILURE() << "no error";
    } catch (const Error &e) {
      EXPECT_EQ(e.message(), refusal);
    }
  }
}

TEST(NestedJars, DamagedEntryOfANestedJarNamesIt) {
  test::TempTree tree;
  const NativePath lib = test::WriteJar(tree.path("lib.jar"), {{"B.class", "class bytes", true}});
  test::FlipFirstDataByte(lib, "B.class");
  const NativePath jar =
      test::WriteJar(tree.path("mod.jar"), {{"META-INF/jars/lib.jar", test::ReadFile(lib)}});
  const std::shared_ptr<const Build> build = Build::Open(jar);
  ASSERT_EQ(build->size(), 1);
  try {
    ReadAll(*build->open(0));
    ADD_FAILURE() << "no error";
  } catch (const Error &e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Cannot read \"B.class\" in \"%1!/META-INF/jars/lib.jar\": "
                             "CRC error")
                  .arg(DisplayPath(jar)));
  }
}

} // namespace
} // namespace brenvik
