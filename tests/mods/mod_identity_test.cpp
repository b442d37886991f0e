// Mod identity read from jars of a class with each kind of metadata file, broken ones included;
// the mods folder read whole and paired with its packs.
#include "jar/jar.h"
#include "mods/mod_check.h"
#include "mods/mod_identity.h"
#include "mods/modpack.h"
#include "platform/error.h"
#include "platform/utf8.h"
#include "support/class_bytes.h"
#include "support/jar_fixture.h"
#include "support/regex_reference.h"
#include "support/temp_tree.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

// Builds small jars and pack files in temporary folders, reads them back through the mod code and
// compares the outcome with tables written by hand or with reference functions. In the jar tests
// data goes from ModJarAt through Jar::Open and ReadJarMods into a list of mods, a source and a
// list of problems. In the folder tests ReadModsFolder and ListModPacks feed PlanModpack, whose
// entries point back at the jars by index, so the order of the jar list matters. The printers let
// GoogleTest show Qt strings and mods readably; this one stands outside the namespace because
// QString does, and GoogleTest finds printers through the argument's namespace.
void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace brenvik {

// How a failed expectation shows a mod.
void PrintTo(const ModId &mod, std::ostream *out) {
  *out << '{' << mod.id.toStdString() << ", " << mod.name.toStdString() << ", "
       << mod.version.toStdString() << '}';
}

namespace {

using test::JarEntry;

// The class every test jar holds. What a mod is never depends on its classes, so this one is made
// without javac (which does not run under Wine).
const QByteArray &GreeterClass() {
  // Built on the first call and kept until the program ends, so the reference handed out stays
  // valid and each jar reuses the same bytes.
  static const QByteArray bytes =
      test::LiteralClassBytes(QStringLiteral("net/example/Greeter"), {"Hello, world"});
  return bytes;
}

// A jar of the Greeter class and `metadata` (entry name, bytes) at `name` in `tree`.
NativePath ModJarAt(const test::TempTree &tree, const NativePath &name,
                    const std::vector<std::pair<const char *, QByteArray>> &metadata) {
  // The class goes in whatever `metadata` holds, so a jar with an empty list still has one class
  // file; the folder test counts on that when it expects `classFiles` to be 1.
  std::vector<JarEntry> entries{{"net/example/Greeter.class", GreeterClass()}};
  for (const auto &[entry, bytes] : metadata)
    entries.push_back({entry, bytes});
  return test::WriteJar(tree.path(name), entries);
}

// Two mods that differ on purpose: the first has a display name and a version placeholder to be
// filled in from elsewhere, the second a literal version and no name. A case can thus see that the
// placeholder is replaced, that "1.0" is left alone and that a missing name is read as empty.
const QByteArray kModsToml = "modLoader=\"javafml\"\nloaderVersion=\"[47,)\"\nlicense=\"MIT\"\n"
                             "[[mods]]\nmodId=\"crystals\"\nversion=\"${file.jarVersion}\"\n"
                             "displayName=\"Crystals\"\n"
                             "[[mods]]\nmodId=\"crystals_api\"\nversion=\"1.0\"\n";

// A mod as the cases write it.
struct Mod {
  // UTF-8 text. An empty string stands for a name or version that the reader is expected to leave
  // empty, as for "crystals_api", which has no displayName.
  const char *id, *name, *version;
};

// Keeps the order given, since the tests compare whole lists and so also check that mods come in
// the order their file names them.
QList<ModId> Mods(const std::vector<Mod> &mods) {
  QList<ModId> out;
  for (const Mod &mod : mods)
    out.append(
        {QString::fromUtf8(mod.id), QString::fromUtf8(mod.name), QString::fromUtf8(mod.version)});
  return out;
}

// One jar to build and what ReadJarMods must tell of it.
struct IdentityCase {
  const char *what;
  // Part of the input, not just a label: the file name supplies the version, or the id and version
  // both, when the metadata does not.
  const char *jarName;
  std::vector<std::pair<const char *, QByteArray>> metadata;
  // The source that wins in the end, after the broken files are passed over.
  ModSource source;
  std::vector<Mod> mods;
  // The metadata files passed over, in the order tried, and why.
  std::vector<std::pair<const char *, ErrorKind>> passedOver;
};

// Metadata is tried file by file until one gives a usable mod, and the file name is the last
// resort. In the manifest case the continued line loses its break and its one leading space, so
// "3.1.0-bu" and "ild.7" join to "3.1.0-build.7", while the "0" in the section named net/example/
// is ignored. The same mods.toml in "x.jar" gets an empty version, as neither a manifest nor the
// file name has one.
TEST(ModIdentity, ReadsEachSourceAndFallsBackPastBrokenOnes) {
  // An unusable id costs a whole file only when no good mod is left in it: quilt's sole id
  // "../../etc/x" puts that file among those passed over, but 'a/b' beside 'ok' is dropped while
  // the file remains the source, with no problem expected for it.
  const std::vector<IdentityCase> cases = {
      {"fabric",
       "fabric-thing-1.0.jar",
       {{"fabric.mod.json",
         R"({"schemaVersion":1,"id":"glowing","version":"1.4.2","name":"Glowing Things"})"}},
       ModSource::Fabric,
       {{"glowing", "Glowing Things", "1.4.2"}},
       {}},
      {"fabric with a byte-order mark, comments, trailing commas and a line break in a string",
       "x.jar",
       {{"fabric.mod.json",
         "\xEF\xBB\xBF{\n  // the id\n  \"id\": \"glowing\", /* note */\n"
         "  \"version\": \"2.0\",\n  \"description\": \"two\nlines\",\n"
         "  \"contact\": {\"homepage\": \"https://example.com/*not*/a//comment\"},\n"
         "  \"authors\": [\"a\", \"b\",],\n}\n"}},
       ModSource::Fabric,
       {{"glowing", "", "2.0"}},
       {}},
      {"quilt",
       "q.jar",
       {{"quilt.mod.json", R"({"schema_version":1,"quilt_loader":{"id":"quilted","version":"0.3",)"
                           R"("metadata":{"name":"Quilted"}}})"}},
       ModSource::Quilt,
       {{"quilted", "Quilted", "0.3"}},
       {}},
      {"mods.toml with two mods and the manifest's version",
       "crystals-9.9.jar",
       {{"META-INF/mods.toml", kModsToml},
        {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nImplementation-Title: Crystals\r\n"
                                 "Implementation-Version: 3.1.0-bu\r\n ild.7\r\n\r\n"
                                 "Name: net/example/\r\nImplementation-Version: 0\r\n"}},
       ModSource::Forge,
       {{"crystals", "Crystals", "3.1.0-build.7"}, {"crystals_api", "", "1.0"}},
       {}},
      {"mods.toml without a manifest version takes the file name's",
       "crystals-9.9.jar",
       {{"META-INF/mods.toml", kModsToml}},
       ModSource::Forge,
       {{"crystals", "Crystals", "9.9"}, {"crystals_api", "", "1.0"}},
       {}},
      {"neoforge",
       "n.jar",
       {{"META-INF/neoforge.mods.toml", "[[mods]]\nmodId='neo'\nversion='21.1'\n"}},
       ModSource::NeoForge,
       {{"neo", "", "21.1"}},
       {}},
      {"mcmod.info as an array",
       "old.jar",
       {{"mcmod.info", R"([{"modid":"oldmod","name":"Old Mod","version":"1.7.10-2"}])"}},
       ModSource::LegacyForge,
       {{"oldmod", "Old Mod", "1.7.10-2"}},
       {}},
      {"mcmod.info as an object with modList",
       "old.jar",
       {{"mcmod.info", R"({"modListVersion":2,"modList":[{"modid":"a","version":"1"},)"
                       R"({"modid":"b","version":"2"}]})"}},
       ModSource::LegacyForge,
       {{"a", "", "1"}, {"b", "", "2"}},
       {}},
      {"broken JSON falls back to mods.toml",
       "x.jar",
       {{"fabric.mod.json", "{\"id\": glowing}"}, {"META-INF/mods.toml", kModsToml}},
       ModSource::Forge,
       {{"crystals", "Crystals", ""}, {"crystals_api", "", "1.0"}},
       {{"fabric.mod.json", ErrorKind::MetadataJsonError}}},
      {"JSON without an id and broken TOML fall back to the file name",
       "Some Mod 1.20.1-4.jar",
       {{"fabric.mod.json", R"({"name":"Nameless"})"},
        {"META-INF/mods.toml", "[[mods]]\nmodId='x'\nmodId='y'\n"},
        {"mcmod.info", "[{\"modid\": \"m\""}},
       ModSource::FileName,
       {{"Some Mod", "", "1.20.1-4"}},
       {{"fabric.mod.json", ErrorKind::MetadataNoModId},
        {"META-INF/mods.toml", ErrorKind::TomlKeyTwice},
        {"mcmod.info", ErrorKind::MetadataJsonError}}},
      {"an id that is no plain file name is passed over",
       "escape-1.0.jar",
       {{"quilt.mod.json", R"({"quilt_loader":{"id":"../../etc/x","version":"1"}})"},
        {"META-INF/neoforge.mods.toml", "[[mods]]\nmodId='ok'\n[[mods]]\nmodId='a/b'\n"}},
       ModSource::NeoForge,
       {{"ok", "", ""}},
       {{"quilt.mod.json", ErrorKind::MetadataIdNotFileName}}},
      {"no metadata",
       "some_mod-mc1.20.1-3.0.jar",
       {},
       ModSource::FileName,
       {{"some_mod", "", "mc1.20.1-3.0"}},
       {}},
  };
  const test::TempTree tree;
  int written = 0;
  for (const IdentityCase &c : cases) {
    SCOPED_TRACE(c.what);
    // A folder of each case's own: a jar that another case of the same name left open (among
    // the jars kept open) could not be replaced on Wine.
    const NativePath folder = NativePath::number(++written);
    tree.mkdir(folder);
    const NativePath path = ModJarAt(tree, folder + '/' + c.jarName, c.metadata);
    const JarMods read = ReadJarMods(Jar::Open(path));
    EXPECT_EQ(read.source, c.source);
    EXPECT_EQ(read.mods, Mods(c.mods));
    // Both sides are flattened to strings of the form "file kind-number", so one comparison covers
    // the count, the order and the cause of each problem.
    QStringList passedOver, expected;
    for (const Error &problem : read.problems) {
      EXPECT_EQ(problem.kind(), ErrorKind::MetadataPassedOver);
      // The reason is dereferenced just below, so a missing one has to end the test here.
      ASSERT_TRUE(problem.reason());
      // The outer error says which file was passed over, with the jar in data[0] and the entry in
      // data[1]; the nested reason says why. value(1) gives an empty string if the data is too
      // short, which then shows up as a mismatch instead of a failed index.
      passedOver.append(problem.failure().data.value(1) + QStringLiteral(" ") +
                        QString::number(int(problem.reason()->kind)));
    }
    for (const auto &[file, why] : c.passedOver)
      expected.append(QString::fromUtf8(file) + QStringLiteral(" ") + QString::number(int(why)));
    EXPECT_EQ(passedOver, expected);
    // The outcome is not checked: should the jar still be open on Windows and stay, the next case
    // writes to another folder anyway.
    QFile::remove(QFile::decodeName(path));
  }
}

TEST(ModIdentity, TellsWhereAMetadataFileIsBroken) {
  const test::TempTree tree;
  const NativePath jar =
      ModJarAt(tree, "a.jar", {{"META-INF/mods.toml", "[[mods]]\nmodId='a'\nversion = 1.2.3\n"}});
  const JarMods read = ReadJarMods(Jar::Open(jar));
  // Guards the index below.
  ASSERT_EQ(read.problems.size(), 1);
  const Error &problem = read.problems[0];
  EXPECT_EQ(problem.failure().data, QStringList({DisplayPath(jar), "META-INF/mods.toml"}));
  ASSERT_TRUE(problem.reason());
  EXPECT_EQ(problem.reason()->kind, ErrorKind::TomlNotAValue);
  EXPECT_EQ(problem.reason()->data, QStringList({"3", "1.2.3"}));
  // As the command line tells it.
  EXPECT_EQ(problem.message(),
            DisplayPath(jar) + "!/META-INF/mods.toml: line 3: \"1.2.3\" is no value; passed over");
}

// The extension goes in either letter case, and the separator before the version belongs to
// neither part. "jei_1.20.1-forge-15.2.0" is split at the underscore, so later dashes stay in the
// version, yet "mod_005-1.5.2" keeps "_005" in its id and "Some Mod 2 1.0" keeps the "2". A name
// without a version part stays whole, and "-1.0" does too, as splitting it would leave an empty
// id.
TEST(ModIdentity, FileNamesLoseTheirVersionPart) {
  const struct {
    const char *name;
    Mod mod;
  } cases[] = {
      {"examplemod-1.2.jar", {"examplemod", "", "1.2"}},
      {"jei_1.20.1-forge-15.2.0.jar", {"jei", "", "1.20.1-forge-15.2.0"}},
      {"Mod-v2.ZIP", {"Mod", "", "v2"}},
      {"mod+mc1.19.jar", {"mod", "", "mc1.19"}},
      {"two-words-mod.jar", {"two-words-mod", "", ""}},
      {"-1.0.jar", {"-1.0", "", ""}},
      {"3dskins-1.jar", {"3dskins", "", "1"}},
      {"mod_005-1.5.2.jar", {"mod_005", "", "1.5.2"}},
      {"Some Mod 2 1.0.jar", {"Some Mod 2", "", "1.0"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ModFromFileName(QString::fromUtf8(c.name)), Mods({c.mod})[0]) << c.name;
}

// The file-name rule's walk splits names as its regular expressions did: at the patterns' edges
// (letter case, "v" and "mc" before the number, a final line break where "$" also holds, ill-formed
// UTF-16 that Qt's matcher refused) and on random names made of what the patterns turn on.
TEST(ModIdentity, FileNamesAreSplitAsByTheirRegularExpressions) {
  // Written as UTF-16 because some names hold half a surrogate pair, which valid UTF-8 cannot
  // express. A \x escape runs on through every hex digit after it: "\xD800-1" ends at the dash and
  // "\xDC00jar" at the "j", but a letter from a to f put there would become part of the number.
  // The fullwidth and mathematical digits test digits outside ASCII.
  const char16_t *cases[] = {
      u"a.JaR",  u"a.zip.jar",     u"a.jar\n",       u"a-1.jar\n", u"a.jarx",       u".jar",
      u"a-V1.0", u"a-Mc1",         u"a-mcv1",        u"a-m1",      u"a-vv1",        u"a-1a",
      u"a 1.",   u"a+1-2.0",       u"-1 a-2",        u"a_",        u"a-\U0001D7D9", u"a-１.jar",
      u"a-K1",   u"a\xD800-1.jar", u"a-1.\xDC00jar",
  };
  for (const char16_t *name : cases) {
    const QString fileName = QString::fromUtf16(name);
    // The expected split comes from the reference, so a new name can be added to the table without
    // working out its result.
    EXPECT_EQ(ModFromFileName(fileName), test::ReferenceModFromFileName(fileName))
        << fileName.toStdString();
  }
  // A fixed seed gives the same sequence of numbers on each run, so a failing name can be met
  // again.
  std::mt19937 random(5);
  const QList<QString> pieces = {u"mod"_qs,
                                 u"-"_qs,
                                 u"_"_qs,
                                 u"+"_qs,
                                 u" "_qs,
                                 u"."_qs,
                                 u"1"_qs,
                                 u"20"_qs,
                                 u"v"_qs,
                                 u"V"_qs,
                                 u"mc"_qs,
                                 u"MC"_qs,
                                 u"m"_qs,
                                 u".jar"_qs,
                                 u".ZIP"_qs,
                                 u"\n"_qs,
                                 u"é"_qs,
                                 u"\U0001F600"_qs,
                                 QString(QChar(0xD800))};
  for (int round = 0; round < 50000; ++round) {
    const QString fileName = test::Pieces(random, pieces, 7);
    // Stops at the first difference, where EXPECT could print thousands.
    ASSERT_EQ(ModFromFileName(fileName), test::ReferenceModFromFileName(fileName))
        << fileName.toStdString();
  }
}

// A mods.toml version of "${file.jarVersion}" is the manifest's, read as the manifest was read
// when its lines were split by a regular expression: "\r\n", "\n" and "\r" alike, continued lines,
// the main section ending at an empty line.
TEST(ModIdentity, ManifestVersionsAreReadAsBeforeFromEachLineEnding) {
  // Results are left to the reference. By the rules above, "3." continued by " 0-beta" makes
  // "3.0-beta", and "4." continued twice makes "4.01", whichever line ending stands between. In
  // "\n\r" and "\r\r" the second character ends an empty line, so the version after it lies
  // outside the main section.
  const char *manifests[] = {
      "Implementation-Version: 1.0\r\n",
      "Manifest-Version: 1.0\rImplementation-Version: 2.0\r",
      "Manifest-Version: 1.0\nImplementation-Version: 3.\n 0-beta\n",
      "Implementation-Version: 4.\r\n 0\r 1\n",
      "Manifest-Version: 1.0\r\n\r\nImplementation-Version: 5.0\r\n",
      "Manifest-Version: 1.0\n\rImplementation-Version: 6.0\n",
      "Manifest-Version: 1.0\r\rImplementation-Version: 7.0",
      "implementation-version:8.0",
      "\r\nImplementation-Version: 9.0",
  };
  test::TempTree tree;
  // Names the jars crystalsa.jar, crystalsb.jar and so on; a table of more than 26 manifests would
  // run past "z".
  char letter = 'a';
  for (const char *manifest : manifests) {
    // A jar of its own each time, as jars read stay open (and Windows replaces no open file);
    // none of these names has a version of its own.
    const NativePath path = ModJarAt(
        tree, NativePath("crystals") + letter++ + ".jar",
        {{"META-INF/mods.toml", kModsToml}, {"META-INF/MANIFEST.MF", QByteArray(manifest)}});
    const JarMods read = ReadJarMods(Jar::Open(path));
    ASSERT_FALSE(read.mods.isEmpty()) << manifest;
    // The first mod is the one whose version is the placeholder; the second has its own and would
    // not show what the manifest gave.
    EXPECT_EQ(read.mods[0].version, test::ReferenceManifestVersion(manifest)) << manifest;
  }
}

// The files are written out of order and mixed with things to be left out: a hidden jar, a text
// file in each folder. The damaged jar is no such thing: it must stay in the list with its error,
// so that the plan can report it.
TEST(Modpack, ReadsTheFolderAndPairsModsWithPacksById) {
  const test::TempTree tree;
  tree.mkdir("mods");
  // Shares the id "beta" with beta-renamed.jar below, under a different file name and version, to
  // bring about the conflict.
  ModJarAt(tree, "mods/b-old-2.0.jar", {{"fabric.mod.json", R"({"id":"beta","version":"2.0"})"}});
  ModJarAt(tree, "mods/A-1.0.jar", {{"fabric.mod.json", R"({"id":"alpha","version":"1.0"})"}});
  ModJarAt(tree, "mods/beta-renamed.jar",
           {{"fabric.mod.json", R"({"id":"beta","version":"2.1"})"}});
  ModJarAt(tree, "mods/crystals.jar", {{"META-INF/mods.toml", kModsToml}});
  ModJarAt(tree, "mods/.hidden.jar", {});
  tree.write("mods/damaged.jar", "PK\x03\x04 not really a zip");
  tree.write("mods/notes.txt", "not a jar");
  tree.write("packs/alpha.ini", "[Greeter.class]\r\nHello, world=你好，世界\r\n");
  // Empty on purpose: a pack counts by its file name, whatever it holds.
  tree.write("packs/crystals_api.ini", "");
  tree.write("packs/gone.ini", "");
  tree.write("packs/readme.txt", "");

  const QList<ModJar> jars = ReadModsFolder(tree.path("mods"), true);
  QStringList names;
  for (const ModJar &jar : jars)
    names.append(QFile::decodeName(FileNamePart(jar.path)));
  EXPECT_EQ(names.join(u' '),
            QStringLiteral("A-1.0.jar b-old-2.0.jar beta-renamed.jar crystals.jar damaged.jar"));
  // The lines below index up to jars[4].
  ASSERT_EQ(jars.size(), 5);
  EXPECT_EQ(jars[0].classFiles, 1);
  EXPECT_FALSE(jars[0].error);
  ASSERT_TRUE(jars[4].error); // one damaged jar spoils nothing else
  EXPECT_EQ(jars[4].error->kind(), ErrorKind::CannotReadJar);
  EXPECT_TRUE(jars[4].error->message().contains(QStringLiteral("damaged.jar")))
      << jars[4].error->message().toStdString();

  const QList<ModPlan> plan = PlanModpack(jars, ListModPacks(tree.path("packs")));
  // `jars` holds positions in the list ReadModsFolder returned: 0 is A-1.0.jar and 4 is
  // damaged.jar.
  struct Expected {
    ModPlan::Status status;
    const char *id;
    QList<qsizetype> jars;
    bool hasPack;
  };
  // Entries are per mod id, not per jar. Jar 3 holds two mods and so appears twice, once as New
  // and once as Carried, because only crystals_api has a pack; jars 1 and 2 share one entry, as
  // both claim "beta". The unreadable jar has no id, and a pack without a mod has no jars.
  const std::vector<Expected> expected = {
      {ModPlan::Carried, "alpha", {0}, true},
      {ModPlan::Conflict, "beta", {1, 2}, false}, // two jars claim it, the pack or not
      {ModPlan::New, "crystals", {3}, false},
      {ModPlan::Carried, "crystals_api", {3}, true},
      {ModPlan::Unreadable, "", {4}, false},
      {ModPlan::Removed, "gone", {}, true},
  };
  ASSERT_EQ(plan.size(), static_cast<qsizetype>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(plan[i].status, expected[i].status);
    EXPECT_EQ(plan[i].id, QString::fromUtf8(expected[i].id));
    EXPECT_EQ(plan[i].jars, expected[i].jars);
    // An empty path means that no pack was found for the mod.
    EXPECT_EQ(!plan[i].pack.isEmpty(), expected[i].hasPack);
  }
  EXPECT_EQ(plan[0].mod.version, QStringLiteral("1.0"));

  // A missing folder and a path that is a file are both errors, not an empty modpack.
  EXPECT_THROW(ReadModsFolder(tree.path("none"), false), Error);
  EXPECT_THROW(ReadModsFolder(tree.path("mods/notes.txt"), false), Error);
}

TEST(Modpack, JarsAndPacksWithChineseNamesAreReadAndPaired) {
  // No javac needed: the jars are read for their names, metadata and class count only.
  const test::TempTree tree;
  const QByteArray notRead = "\xCA\xFE\xBA\xBE";
  tree.mkdir("整合包/mods");
  // No metadata, so the id and version must come from the Chinese file name for the pack 矿石工艺.ini
  // to be found.
  test::WriteJar(tree.path("整合包/mods/矿石工艺-1.2.jar"), {{"net/ores/Ore.class", notRead}});
  // Its id differs from its file name, so it pairs with crystal.ini only if the metadata's id is
  // what counts.
  test::WriteJar(tree.path("整合包/mods/水晶模组.jar"),
                 {{"net/crystal/Crystal.class", notRead},
                  {"fabric.mod.json", R"({"id":"crystal","name":"水晶","version":"2.0"})"}});
  tree.write("整合包/packs/矿石工艺.ini", "[Ore.class]\r\nOre=矿石\r\n");
  tree.write("整合包/packs/crystal.ini", "");
  tree.write("整合包/packs/旧模组.ini", "");

  const QList<ModJar> jars = ReadModsFolder(tree.path("整合包/mods"), true);
  ASSERT_EQ(jars.size(), 2);
  QStringList names;
  for (const ModJar &jar : jars) {
    names.append(DecodeUtf8(FileNamePart(jar.path)));
    // GoogleTest evaluates the streamed message only on failure, so the empty error is not
    // dereferenced when all is well.
    EXPECT_FALSE(jar.error) << jar.error->message().toStdString();
    EXPECT_EQ(jar.classFiles, 1);
  }
  // This is code point order (水 is U+6C34, 矿 is U+77FF). Sorting by pinyin would turn the two
  // round and shift the indexes used below.
  EXPECT_EQ(names, QStringList({"水晶模组.jar", "矿石工艺-1.2.jar"}));
  EXPECT_EQ(jars[0].mods.mods, Mods({{"crystal", "水晶", "2.0"}}));
  EXPECT_EQ(jars[1].mods.mods, Mods({{"矿石工艺", "", "1.2"}}));

  const NativePath packs = tree.path("整合包/packs");
  const QList<ModPlan> plan = PlanModpack(jars, ListModPacks(packs));
  ASSERT_EQ(plan.size(), 3);
  EXPECT_EQ(plan[0].status, ModPlan::Carried);
  EXPECT_EQ(plan[0].pack, ModPackPath(packs, "crystal"));
  EXPECT_EQ(plan[1].status, ModPlan::Carried);
  EXPECT_EQ(plan[1].id, QStringLiteral("矿石工艺"));
  EXPECT_EQ(plan[1].pack, ModPackPath(packs, QStringLiteral("矿石工艺")));
  // Reading through the planned path shows that it leads to the real file and not merely to an
  // equal string.
  EXPECT_EQ(test::ReadFile(plan[1].pack), "[Ore.class]\r\nOre=矿石\r\n");
  // 旧 comes before both other ids by code point, yet its entry is last: packs without a mod follow
  // the jars' entries.
  EXPECT_EQ(plan[2].status, ModPlan::Removed);
  EXPECT_EQ(plan[2].id, QStringLiteral("旧模组"));
}

TEST(Modpack, NamesFilesAfterTheModAndTheModpackAfterItsFolder) {
  // Each character that Windows forbids in file names, and the tab, becomes one underscore: the
  // six in a row after "2" stand for ? " < > | and the backslash. Dots, plus signs and dashes
  // stay, and an empty version adds no dash.
  const struct {
    const char *id, *version, *stem;
  } stems[] = {
      {"alpha", "1.0", "alpha-1.0"},
      {"alpha", "", "alpha"},
      {"beta", "1.20.1+build.3", "beta-1.20.1+build.3"},
      {"beta", "2.0/forge:1*2?\"<>|\\x\t", "beta-2.0_forge_1_2______x_"},
  };
  for (const auto &c : stems)
    EXPECT_EQ(ModFileStem(QString::fromUtf8(c.id), QString::fromUtf8(c.version)),
              QString::fromUtf8(c.stem))
        << c.version;

  // A folder called "mods", in any letter case and with or without a final slash, takes the name
  // of the folder above it; any other folder gives its own name, so "my-mods" stays.
  const struct {
    const char *modsFolder, *name;
  } folders[] = {
      {"/packs/Sky Pack/mods", "Sky Pack"},
      {"/packs/Sky Pack/MODS/", "Sky Pack"},
      {"/packs/天空整合包/mods", "天空整合包"},
      {"/packs/my-mods", "my-mods"},
  };
  for (const auto &c : folders)
    EXPECT_EQ(ModpackFolderName(QString::fromUtf8(c.modsFolder)), QString::fromUtf8(c.name))
        << c.modsFolder;
}

// The mods' folders of an exchange folder are made on threads of their own, all at once: a
// parent that another thread makes meanwhile must not fail the folder below it.
TEST(Modpack, FoldersMadeAtOnceBelowOneNewParentAllComeToBe) {
  const test::TempTree tree;
  constexpr int kRounds = 20, kFolders = 8;
  for (int round = 0; round < kRounds; ++round) {
    // A new parent each round, since threads can only collide over one that is not there yet. Both
    // "round" and "worklist" are missing, so the race can occur at either level.
    const NativePath parent = tree.path("round" + NativePath::number(round) + "/worklist");
    std::vector<std::thread> makers;
    // Atomic because several threads may count a failure at the same moment.
    std::atomic<int> failed{0};
    // The number is captured by value, as the loop changes it while the threads run; the parent
    // path and the counter are shared by reference.
    for (int i = 0; i < kFolders; ++i)
      makers.emplace_back([&, i] {
        // An exception that left a thread's function would end the whole program, so an Error is
        // counted here and judged after the join.
        try {
          MakeFolder(parent + "/mod" + NativePath::number(i));
        } catch (const Error &) {
          ++failed;
        }
      });
    // Every thread must be joined before the counter is read, before the folders are looked at and
    // before the locals they refer to go out of scope; destroying an unjoined thread would also
    // end the program.
    for (std::thread &maker : makers)
      maker.join();
    EXPECT_EQ(failed, 0) << "round " << round;
    for (int i = 0; i < kFolders; ++i) {
      FileStatus status;
      // Looks at the disk as well, so a MakeFolder that reported success without making the folder
      // would be caught.
      EXPECT_EQ(StatPath(parent + "/mod" + NativePath::number(i), status), 0);
      EXPECT_TRUE(status.isFolder()) << "round " << round << ", mod" << i;
    }
  }
}

} // namespace
} // namespace brenvik
