// Jar entries as files: the path form, reading, the cache of open jars, and every kind of bad jar.
#include "jar/jar.h"
#include "jar/jar_file.h"
#include "platform/error.h"
#include "platform/files.h"
#include "support/builds.h"
#include "support/jar_fixture.h"
#include "support/temp_tree.h"

#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

namespace brenvik {
namespace {

using test::JarEntry;
using test::JarField;

// Display form of a path, as BadJarTest needs it to build the messages it expects.
QString Shown(const NativePath &path) { return DisplayPath(path); }

// Each row is first opened with Build::OpenFile, which gives a build to ask even when the path
// leads nowhere. A row with null bytes then expects a build of size 0; the others are read back
// and compared.
TEST(Archive, PathNamesTheEntryOfTheFirstRegularFile) {
  test::TempTree tree;
  const NativePath jar = test::WriteJar(tree.path("mod.jar"), {{"a/B.class", "x"}});
  // A folder whose name ends in "!" gives a path of the same form as a jar entry's, so the form
  // alone cannot decide.
  tree.write("folder!/C.class", "on disk");
  struct Case {
    NativePath path;
    bool jar;          // the path names something in a jar
    const char *bytes; // what it holds, or null for no file
  };
  // The two rows that end in a slash lie inside a real jar but name no file, so they count as jar
  // paths with nothing to read. With no regular file before the "!", as in the last two rows, the
  // path is not a jar path at all.
  const Case cases[] = {
      {jar + "!/a/B.class", true, "x"},
      {jar + "!/", true, nullptr},
      {jar + "!/a/", true, nullptr},
      {tree.path("folder!/C.class"), false, "on disk"}, // "folder!" is a folder on disk
      {tree.path("missing.jar!/B.class"), false, nullptr},
      {"!/B.class", false, nullptr},
  };
  for (const Case &c : cases) {
    const std::shared_ptr<const Build> build = Build::OpenFile(c.path);
    EXPECT_EQ(build->isJar(), c.jar) << c.path.constData();
    if (!c.bytes)
      EXPECT_EQ(build->size(), 0) << c.path.constData();
    else
      EXPECT_EQ(test::ReadNamedFile(c.path), QByteArray(c.bytes)) << c.path.constData();
  }
}

TEST(Archive, EntriesReadLikeFiles) {
  test::TempTree tree;
  QByteArray big(200000, '\0');
  // The values run from 0 to 250 and repeat every 251 bytes, a prime, so blocks of a power of two
  // never line up with the pattern: a block read twice or out of place shows. For example, byte 36
  // is 252 % 251 = 1.
  for (qsizetype i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7 % 251);
  // One entry for each way of packing, beside a folder entry and an empty one. The third value
  // keeps the bytes as they are, and the fourth picks a compression method.
  const NativePath jar =
      test::WriteJar(tree.path("mod.jar"), {{"net/", ""},
                                            {"net/Big.class", big},
                                            {"net/Stored.class", "kept", true},
                                            {"net/Bzip2.class", big, false, ZIP_CM_BZIP2},
                                            {"Empty.class", ""}});
  const NativePath at = jar + "!/";
  EXPECT_EQ(test::ReadNamedFile(at + "net/Big.class"), big);
  EXPECT_EQ(test::ReadNamedFile(at + "net/Stored.class"), QByteArray("kept"));
  EXPECT_EQ(test::ReadNamedFile(at + "net/Bzip2.class"), big);
  // ReadNamedFile gives empty bytes both for an empty entry and for a missing one, so the pointer
  // from OpenNamedFile is what tells them apart.
  EXPECT_NE(test::OpenNamedFile(at + "Empty.class"), nullptr);
  EXPECT_EQ(test::ReadNamedFile(at + "Empty.class"), QByteArray());
  EXPECT_EQ(test::OpenNamedFile(at + "net/Big.class")->size(), big.size());

  // A folder entry, its name without the slash, an absent name and an empty name must all give
  // null, not an empty file.
  for (const NativePath &none : {at + "net/", at + "net", at + "Missing.class", at})
    EXPECT_EQ(test::OpenNamedFile(none), nullptr) << none.constData();
  EXPECT_EQ(test::ReadNamedFile(at + "Missing.class"), QByteArray());
  // The jar lists its files in the order they were written and leaves out the folder entry "net/",
  // so an index here is not the entry's position in the zip directory.
  const Jar opened = Jar::Open(jar);
  FileList names;
  for (qsizetype i = 0; i < opened.size(); ++i)
    names.append(opened.name(i).toByteArray());
  EXPECT_EQ(names,
            FileList({"net/Big.class", "net/Stored.class", "net/Bzip2.class", "Empty.class"}));
}

TEST(Archive, EntriesOfAnySizeReadWholeInAnyOrder) {
  // Entries of sizes about the blocks the jar is read in, each beside the others, kept as they
  // are and deflated: read one after the other, backwards, and compared as stored bytes.
  test::TempTree tree;
  std::vector<test::JarEntry> entries;
  std::uint32_t seed = 1;
  // 16383, 16384 and 16385 fall just below, on and just above a power of two, where a reader that
  // works in blocks is most easily off by one.
  for (const qsizetype size : {0, 1, 4095, 16383, 16384, 16385, 20000, 40000, 100000}) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The 32-bit seed wraps by design, and the shift takes its higher bits because the low bits of
    // such a generator repeat quickly. From seed 1 the first step gives 1103527590, which shifted
    // is 16838, kept as the byte 0xC6. The seed carries on from size to size, so entries differ in
    // content as well as length.
    for (char &c : bytes) // no run a deflater could shorten much
      c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    // The same bytes go in twice under names such as "4095s.class" and "4095d.class", so stored
    // and deflated entries alternate through the jar.
    for (const bool stored : {true, false})
      entries.push_back(
          {QByteArray::number(size) + (stored ? "s" : "d") + ".class", bytes, stored});
  }
  const NativePath one = test::WriteJar(tree.path("one.jar"), entries);
  const NativePath two = test::WriteJar(tree.path("two.jar"), entries);
  // Going backwards asks for an earlier place in the jar at each step, which a reader that only
  // moves forward through its blocks would get wrong.
  for (const bool backwards : {false, true}) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const test::JarEntry &e = entries[backwards ? entries.size() - 1 - i : i];
      EXPECT_EQ(test::ReadNamedFile(one + "!/" + e.name), e.bytes) << e.name.constData();
    }
  }
  for (const test::JarEntry &e : entries) {
    const auto a = test::OpenNamedFile(one + "!/" + e.name);
    const auto b = test::OpenNamedFile(two + "!/" + e.name);
    // Both jars are written from the same list, so each pair must count as stored alike. The
    // comparison of packed bytes below rests on this, hence the assertion.
    ASSERT_TRUE(EntryReader::StoredAlike(*a->entry(), *b->entry())) << e.name.constData();
    const auto storedA = a->entry()->openStored(), storedB = b->entry()->openStored();
    // One byte more than the stored size is asked for, so a read that ran past the entry's end
    // would return too much. The spare byte stays zero in both buffers and does not disturb the
    // comparison.
    QByteArray bytesA(storedA->size() + 1, '\0'), bytesB(storedB->size() + 1, '\0');
    EXPECT_EQ(storedA->readFull(bytesA.data(), bytesA.size()), storedA->size());
    EXPECT_EQ(storedB->readFull(bytesB.data(), bytesB.size()), storedB->size());
    EXPECT_EQ(bytesA, bytesB) << e.name.constData();
  }
}

TEST(Archive, EntryBehindALongLocalExtraFieldReadsWhole) {
  // An entry's bytes begin where its local header's own name and extra field lengths say, which
  // the central directory does not repeat: local extra fields from none to a few kilobytes, about
  // the kilobyte a reader might set aside for the header, before stored and deflated bytes.
  test::TempTree tree;
  QByteArray bytes(5000, Qt::Uninitialized);
  std::uint32_t seed = 7;
  for (char &c : bytes)
    c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  // Name and extra field together: none, 1,024 bytes, 1,025 and some 3,000.
  const NativePath name = "A.class";
  // The name "A.class" takes 7 bytes, so an extra field of 1017 bytes makes exactly 1024 together
  // with it, and 1018 makes 1025.
  for (const int extra : {0, 1024 - 7, 1024 - 7 + 1, 3000}) {
    for (const bool stored : {true, false}) {
      SCOPED_TRACE(std::to_string(extra) + (stored ? " stored" : " deflated"));
      const NativePath jar =
          tree.path("extra" + QByteArray::number(extra) + (stored ? "s" : "d") + ".jar");
      int error = 0;
      zip_t *archive = zip_open(jar.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
      ASSERT_NE(archive, nullptr);
      // The source neither copies nor frees the buffer (last argument 0), and libzip reads it only
      // at zip_close, so `bytes` must outlive that call.
      zip_source_t *source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
      const zip_int64_t index = zip_file_add(archive, name.constData(), source, 0);
      ASSERT_GE(index, 0);
      ASSERT_EQ(zip_set_file_compression(archive, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0),
                0);
      const QByteArray field(extra, 'x');
      if (extra > 0) {
        // libzip puts a 4-byte header, the id and the length, before the field's data, so 1017
        // bytes in the file come from 1013 bytes of data. Without the check for zero, the length
        // would wrap around. ZIP_FL_LOCAL keeps the field out of the central directory.
        ASSERT_EQ(zip_file_extra_field_set(archive, index, 0xCAFE, ZIP_EXTRA_FIELD_NEW,
                                           reinterpret_cast<const zip_uint8_t *>(field.constData()),
                                           static_cast<zip_uint16_t>(extra - 4), ZIP_FL_LOCAL),
                  0);
      }
      ASSERT_EQ(zip_close(archive), 0);
      const QByteArray written = ReadWholeFile(jar);
      // The only entry's local header starts at byte 0 of the jar. Its 16-bit name length is at
      // offset 26 and its extra field length at 28, so for 1017 the sum must be 1024. This catches
      // any extra field that libzip adds or drops by itself.
      ASSERT_EQ(Le16(written.constData() + 26) + Le16(written.constData() + 28), 7 + extra)
          << "the local header is not the one meant";
      EXPECT_EQ(test::ReadNamedFile(jar + "!/" + name), bytes);
    }
  }
}

TEST(Archive, EntryWhoseLocalHeaderLooksWrongReadsAsLibzipReadsIt) {
  // libzip does not check the signature of a local header; reading past it must not either.
  test::TempTree tree;
  const NativePath jar = test::WriteJar(tree.path("mod.jar"),
                                        {{"A.class", "first", true}, {"B.class", "second entry"}});
  QByteArray bytes = ReadWholeFile(jar);
  // Makes sure that the byte changed next belongs to the signature of the first local header.
  ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
  bytes[0] = 'X';
  test::WriteBytes(jar, bytes);
  EXPECT_EQ(test::ReadNamedFile(jar + "!/A.class"), QByteArray("first"));
  EXPECT_EQ(test::ReadNamedFile(jar + "!/B.class"), QByteArray("second entry"));
}

// The count 65537 cut to 16 bits is 1, so a reader that trusted it would list a single entry. The
// last entry is read as well, to show that the far end of the directory is reached.
TEST(Archive, CountOfEntriesCutToSixteenBitsReadsWhole) {
  // Zippers before zip64 wrote jars of more than 65,535 entries with the count's low 16 bits.
  test::TempTree tree;
  std::vector<test::JarEntry> entries;
  for (int i = 0; i < 65537; ++i)
    entries.push_back({"e/" + QByteArray::number(i) + ".class", QByteArray::number(i), true});
  const NativePath jar = test::WriteJar(tree.path("many.jar"), entries);
  test::DropZip64End(jar);
  EXPECT_EQ(Jar::Open(jar).size(), 65537);
  EXPECT_EQ(test::ReadNamedFile(jar + "!/e/65536.class"), QByteArray("65536"));
}

TEST(Archive, WhatExistsOnDiskWinsOverAnEntry) {
  test::TempTree tree;
  const NativePath jar = test::WriteJar(tree.path("mod.jar"), {{"A.class", "in the jar"}});
  // Makes a folder named "mod.jar!" beside the file "mod.jar". The same path now names both a file
  // on disk and an entry of the jar, and their contents tell which one was read.
  const NativePath disk = tree.write("mod.jar!/A.class", "on disk");
  EXPECT_EQ(test::ReadNamedFile(disk), QByteArray("on disk"));
  // On disk this path goes into the folder "mod.jar!", back out and in again, so it ends at the
  // same file.
  EXPECT_EQ(test::ReadNamedFile(jar + "!/../mod.jar!/A.class"), QByteArray("on disk"));
}

TEST(Archive, RewindReadsAnEntryAgain) {
  test::TempTree tree;
  const NativePath jar = test::WriteJar(tree.path("mod.jar"), {{"A.class", "0123456789"}});
  const auto file = test::OpenNamedFile(jar + "!/A.class");
  char buffer[16];
  ASSERT_EQ(file->readFull(buffer, 4), 4);
  file->rewind();
  // Asking for 16 bytes of a 10-byte entry gives the 10 there are. Had the rewind not taken
  // effect, only the 6 bytes after "0123" would be left.
  ASSERT_EQ(file->readFull(buffer, sizeof buffer), 10);
  EXPECT_EQ(QByteArray(buffer, 10), QByteArray("0123456789"));
}

TEST(Archive, JarRewrittenSinceItWasReadIsReadAfresh) {
  if (test::UnderWine())
    GTEST_SKIP() << "Wine does not let an open file be replaced, as the jars kept open are";
  test::TempTree tree;
  const NativePath jar = tree.path("mod.jar");
  test::WriteJar(jar, {{"A.class", "first"}});
  // This read has to come before the rewrite: it gets the first jar opened, so that the later
  // reads would show stale content or a stale list of entries.
  ASSERT_EQ(test::ReadNamedFile(jar + "!/A.class"), QByteArray("first"));
  test::WriteJar(jar, {{"A.class", "second"}, {"B.class", "new"}});
  EXPECT_EQ(test::ReadNamedFile(jar + "!/A.class"), QByteArray("second"));
  EXPECT_EQ(test::ReadNamedFile(jar + "!/B.class"), QByteArray("new"));
}

TEST(Archive, ThreadsReadTheSameJarsAtOnce) {
  // Two threads at the same entries of one open jar, deflated and bzip2-packed, so that both
  // want its libzip handle at once and one gets another.
  test::TempTree tree;
  const NativePath one = test::WriteJar(tree.path("one.jar"),
                                        {{"A.class", QByteArray(5000, 'a')},
                                         {"B.class", QByteArray(5000, 'c'), false, ZIP_CM_BZIP2}});
  const NativePath two = test::WriteJar(tree.path("two.jar"), {{"A.class", QByteArray(5000, 'b')}});
  std::atomic<int> wrong = 0;
  // Each round reads a deflated entry, a bzip2 entry and one from a second jar, each filled with
  // its own letter, so bytes that strayed between reads would show. A round counts as wrong at
  // most once, as the first mismatch skips the rest.
  auto reader = [&] {
    for (int i = 0; i < 300; ++i)
      if (test::ReadNamedFile(one + "!/A.class") != QByteArray(5000, 'a') ||
          test::ReadNamedFile(one + "!/B.class") != QByteArray(5000, 'c') ||
          test::ReadNamedFile(two + "!/A.class") != QByteArray(5000, 'b'))
        ++wrong;
  };
  std::thread a(reader), b(reader);
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
}

// A spoilt jar: how it is made, and the message that reading its entry "A.class" must give.
struct BadJar {
  // Also becomes the last part of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char *name;
  // Writes the spoilt jar at the given path; the test then reads "A.class" from it.
  std::function<void(const NativePath &jar)> make;
  QString reason;     // after "Cannot read ..." and ": "
  bool namesTheEntry; // "<entry>" in "<jar>" rather than just the jar
  // The entry that the message must name. It differs from the default where another entry's bad
  // name spoils the reading of "A.class".
  const char *entry = "A.class";
};

// Deflates to very little, which suits the rows whose declared size disagrees with the 4096 bytes
// that come out.
const QByteArray kZeros(4096, '\0');

// Bytes no deflater shortens much, the same at every call.
QByteArray Noise(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  std::uint32_t seed = 7;
  for (char &c : bytes)
    c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

class BadJarTest : public testing::TestWithParam<BadJar> {};

// Each row makes its jar, and reading "A.class" from it must throw an Error whose whole message
// matches. Where a jar breaks several rules, the row thus also fixes which check speaks first.
TEST_P(BadJarTest, ReadingGivesAMessageNamingJarAndEntry) {
  const BadJar &c = GetParam();
  test::TempTree tree;
  const NativePath jar = tree.path("bad.jar");
  c.make(jar);
  const QString expected =
      c.namesTheEntry
          ? QStringLiteral("Cannot read \"%1\" in \"%2\": %3").arg(c.entry, Shown(jar), c.reason)
          : QStringLiteral("Cannot read \"%1\": %2").arg(Shown(jar), c.reason);
  try {
    const QByteArray got = test::ReadNamedFile(jar + "!/A.class");
    FAIL() << "no error; read " << got.size() << " bytes";
  } catch (const Error &e) {
    EXPECT_EQ(e.message(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadJarTest,
    testing::Values(
        BadJar{"NotAZip", [](const NativePath &jar) { test::WriteBytes(jar, "plain text"); },
               "Not a zip archive", false},
        BadJar{"EmptyFile", [](const NativePath &jar) { test::WriteBytes(jar, ""); },
               "Not a zip archive", false},
        BadJar{"Truncated",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", kZeros}, {"B.class", "bbbb"}});
                 // The first 60 bytes hold the start of the first entry at most. The central
                 // directory and the end record, by which a zip is recognized, stand at the end
                 // and are cut off.
                 ASSERT_EQ(::truncate(jar.constData(), 60), 0);
               },
               "Not a zip archive", false},
        BadJar{"BadChecksum",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", "class bytes", true}});
                 // The entry is stored, so there is no inflater to object to the changed byte and
                 // the checksum has to catch it.
                 test::FlipFirstDataByte(jar, "A.class");
               },
               "CRC error", true},
        BadJar{"DeclaredPastOneGiB",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", "class bytes", true}});
                 // 0x40000001 is 1073741825, one byte over the limit of 1 GiB.
                 test::PatchEntry(jar, "A.class", JarField::Size, 0x40000001);
                 // Raises the stored size to 16777216, which makes the ratio about 64. Otherwise
                 // the limit of 1000 times the stored size would be exceeded as well.
                 test::PatchEntry(jar, "A.class", JarField::StoredSize, 0x01000000);
               },
               "the entry would inflate to 1073741825 bytes, more than the limit of 1073741824",
               true},
        BadJar{"DeclaredRatioOverAThousand",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", "0123456789", true}});
                 // Ten stored bytes allow 10000 at most, so 10001 is the smallest size that is
                 // refused.
                 test::PatchEntry(jar, "A.class", JarField::Size, 10 * 1000 + 1);
               },
               "the entry would inflate to more than 1000 times its stored size", true},
        BadJar{"Encrypted",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", "class bytes", false, -1, "secret"}});
               },
               "No password provided", true},
        BadJar{"StoredEntryShorterThanDeclared",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", "class bytes", true}});
                 // The 11 bytes of a stored entry cannot make 20; with no compression the two
                 // sizes have to agree.
                 test::PatchEntry(jar, "A.class", JarField::Size, 20);
               },
               "Zip archive inconsistent", true},
        BadJar{"InflatesPastItsDeclaredSize",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", kZeros}});
                 // The stream yields 4096 bytes where 20 are declared, so reading must stop with
                 // an error and not hand out more than was promised.
                 test::PatchEntry(jar, "A.class", JarField::Size, 20);
               },
               "the entry inflates past its declared size of 20 bytes", true},
        // The checksum still matches: only the count of bytes tells that some are missing.
        BadJar{"InflatesShortOfItsDeclaredSize",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", kZeros}});
                 test::PatchEntry(jar, "A.class", JarField::Size, 4096 + 100);
               },
               "the entry ends before its declared size of 4196 bytes", true},
        BadJar{"CorruptDeflateData",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", Noise(3000)}});
                 // The first byte of deflated data holds the type of its first block, so the
                 // stream itself breaks and the inflater reports it before any checksum is
                 // compared.
                 test::FlipFirstDataByte(jar, "A.class");
               },
               "Zlib error: data error", true},
        // The stream is cut short: what inflates from it fails the checksum.
        BadJar{"DeflateDataCutShort",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", Noise(3000)}});
                 // Noise stays near 3000 bytes when deflated, so 1000 really cuts the stream.
                 // Zeros would deflate to less than that.
                 test::PatchEntry(jar, "A.class", JarField::StoredSize, 1000);
               },
               "CRC error", true},
        BadJar{"UnknownMethod",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", "class bytes", true}});
                 test::PatchEntry(jar, "A.class", JarField::Method, 14); // LZMA
               },
               "Compression method not supported", true},
        BadJar{"LocalHeaderPastTheEnd",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", "class bytes", true}});
                 QByteArray bytes = ReadWholeFile(jar);
                 // The first record of the central directory is that of "A.class", the jar's only
                 // entry.
                 const qsizetype record = bytes.indexOf("PK\x01\x02");
                 // The four bytes are little-endian for 65535, far past the end of this small jar.
                 // The length is given because the literal holds zero bytes, and replacing four
                 // bytes by four leaves the other offsets valid.
                 bytes.replace(record + 42, 4, QByteArray("\xff\xff\0\0", 4)); // its offset
                 test::WriteBytes(jar, bytes);
               },
               "Zip archive inconsistent", true},
        BadJar{"DirectoryShorterThanItsCount",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"A.class", "a"}, {"B.class", "b"}});
                 QByteArray bytes = ReadWholeFile(jar);
                 const qsizetype end = bytes.lastIndexOf("PK\x05\x06");
                 // The end record holds the count twice, for this disk at offset 8 and for the
                 // whole archive at 10. Both change, so they still agree with each other and only
                 // the directory contradicts them.
                 bytes[end + 8] = bytes[end + 10] = 3; // three entries, where two are
                 test::WriteBytes(jar, bytes);
               },
               "Zip archive inconsistent", false},
        BadJar{"NameWithDotDot",
               [](const NativePath &jar) {
                 // "A.class" itself is sound here, yet reading it must fail: one bad name, even
                 // after the entry asked for, spoils the whole jar. The name climbs out of "net"
                 // and then above the root.
                 test::WriteJar(jar, {{"A.class", "a"}, {"net/../../evil.class", "x"}});
               },
               "an entry name may not be absolute or contain \"..\"", true, "net/../../evil.class"},
        BadJar{"AbsoluteName",
               [](const NativePath &jar) {
                 test::WriteJar(jar, {{"/etc/evil.class", "x"}, {"A.class", "a"}});
               },
               "an entry name may not be absolute or contain \"..\"", true, "/etc/evil.class"}),
    [](const testing::TestParamInfo<BadJar> &info) { return std::string(info.param.name); });

} // namespace
} // namespace brenvik
