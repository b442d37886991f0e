// Jar fixtures: libzip writes them, and the patches find entries through the central directory.
#include "support/jar_fixture.h"

#include "support/temp_tree.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <zip.h>

namespace brenvik::test {
namespace {

// Builds jars with libzip, then alters them by loading the whole file, editing its bytes and
// writing it back. The edits of a single entry go through Find, which leads from a central
// directory record to the local header, while the zip64 rewrites start at the end record and
// rebuild what follows the entries. Numbers are little-endian. Offsets count from the start of the
// file, so these edits have to come before Prepend, which moves the bytes but not the offsets.
std::uint32_t Read16(const QByteArray &b, qsizetype at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t Read32(const QByteArray &b, qsizetype at) {
  return Read16(b, at) | Read16(b, at + 2) << 16;
}

void Write16(QByteArray &b, qsizetype at, std::uint32_t value) {
  for (int i = 0; i < 2; ++i)
    b[at + i] = static_cast<char>(value >> (8 * i));
}

void Write32(QByteArray &b, qsizetype at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<char>(value >> (8 * i));
}

void Append(QByteArray &b, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b += static_cast<char>(value >> (8 * i));
}

struct Headers {
  qsizetype central = -1; // the central directory record
  qsizetype local = -1;   // the local header
};

// A signature that turns up inside other data is passed over unless the name 46 bytes on matches
// too. Of two records with one name, the first is found. Without a match the test fails and both
// offsets stay -1, so callers check `central` before they write.
Headers Find(const QByteArray &jar, const NativePath &name) {
  for (qsizetype at = jar.indexOf("PK\x01\x02"); at >= 0; at = jar.indexOf("PK\x01\x02", at + 1))
    if (jar.mid(at + 46, Read16(jar, at + 28)) == name)
      return {at, static_cast<qsizetype>(Read32(jar, at + 42))};
  ADD_FAILURE() << "no entry " << name.constData();
  return {};
}

} // namespace

// A failed open ends only this function; the caller runs on with the test marked as failed.
void WriteBytes(const NativePath &path, const QByteArray &bytes) {
  std::FILE *f = std::fopen(path.constData(), "wb");
  ASSERT_NE(f, nullptr) << path.constData();
  EXPECT_EQ(std::fwrite(bytes.constData(), 1, bytes.size(), f), static_cast<size_t>(bytes.size()));
  std::fclose(f);
}

NativePath WriteJar(const NativePath &path, const std::vector<JarEntry> &entries) {
  int code = 0;
  zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  EXPECT_NE(zip, nullptr) << "libzip error " << code;
  if (!zip)
    return path;
  for (const JarEntry &e : entries) {
    if (e.name.endsWith('/')) {
      // libzip puts the final slash back itself.
      EXPECT_GE(zip_dir_add(zip, e.name.chopped(1).constData(), ZIP_FL_ENC_RAW), 0);
      continue;
    }
    // libzip keeps the buffers until zip_close; `entries` outlives it.
    zip_source_t *source = zip_source_buffer(zip, e.bytes.constData(), e.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, e.name.constData(), source, ZIP_FL_ENC_RAW);
    EXPECT_GE(index, 0) << e.name.constData();
    if (index < 0) {
      // libzip owns the source only once the add succeeds; until then it is freed here.
      zip_source_free(source);
      continue;
    }
    // An explicit method wins over `stored`.
    const std::int32_t method = e.method >= 0 ? e.method : e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    EXPECT_EQ(zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), method, 9), 0);
    if (e.host >= 0) {
      EXPECT_EQ(zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
                                                 static_cast<zip_uint8_t>(e.host), e.attributes),
                0);
    }
    if (e.password) {
      EXPECT_EQ(zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE,
                                        e.password),
                0);
    }
  }
  // libzip writes the file at this point, so errors in the data or the path can first show here. A
  // failed close leaves the handle valid for the message.
  EXPECT_EQ(zip_close(zip), 0) << zip_strerror(zip);
  return path;
}

void PatchEntry(const NativePath &jar, const NativePath &name, JarField field,
                std::uint32_t value) {
  QByteArray bytes = ReadFile(jar);
  const Headers h = Find(bytes, name);
  if (h.central < 0)
    return;
  if (field == JarField::Method) {
    Write16(bytes, h.central + 10, value);
    Write16(bytes, h.local + 8, value);
  } else {
    // Checksum, stored size and size lie side by side in both headers, four bytes each, so one
    // offset serves both: the size is at 16 + 8 = 24 in the record and 14 + 8 = 22 in the local
    // header.
    const int offset = field == JarField::Crc ? 0 : field == JarField::StoredSize ? 4 : 8;
    Write32(bytes, h.central + 16 + offset, value);
    Write32(bytes, h.local + 14 + offset, value);
  }
  WriteBytes(jar, bytes);
}

void FlipFirstDataByte(const NativePath &jar, const NativePath &name) {
  QByteArray bytes = ReadFile(jar);
  const Headers h = Find(bytes, name);
  if (h.central < 0)
    return;
  // The lengths come from the local header, as its extra field may differ from the record's. With
  // a 5-byte name and no extra field, the data starts at 30 + 5 = 35. The entry needs stored data,
  // or the byte belongs to whatever follows it.
  const qsizetype data = h.local + 30 + Read16(bytes, h.local + 26) + Read16(bytes, h.local + 28);
  bytes[data] = static_cast<char>(~bytes[data]);
  WriteBytes(jar, bytes);
}

void RenameEntry(const NativePath &jar, const NativePath &from, const NativePath &to) {
  // Equal lengths keep every offset and length field in the jar valid.
  ASSERT_EQ(from.size(), to.size());
  QByteArray bytes = ReadFile(jar);
  const Headers h = Find(bytes, from);
  if (h.central < 0)
    return;
  bytes.replace(h.central + 46, to.size(), to);
  bytes.replace(h.local + 30, to.size(), to);
  WriteBytes(jar, bytes);
}

void MakeZip64(const NativePath &jar) {
  const QByteArray bytes = ReadFile(jar);
  const qsizetype end = bytes.lastIndexOf("PK\x05\x06");
  ASSERT_GE(end, 0);
  const std::uint32_t count = Read16(bytes, end + 10);
  const std::uint32_t directory = Read32(bytes, end + 16);
  // Everything before the directory stays byte for byte, so the local header offsets still hold.
  QByteArray out = bytes.left(directory);
  for (qsizetype at = directory, i = 0; i < count; ++i) {
    const qsizetype name = Read16(bytes, at + 28), extra = Read16(bytes, at + 30);
    const qsizetype length = 46 + name + extra + Read16(bytes, at + 32);
    QByteArray record = bytes.mid(at, length);
    QByteArray zip64;
    Append(zip64, 1, 2);
    // Three values of 8 bytes each follow.
    Append(zip64, 24, 2);
    for (const int field : {24, 20, 42}) { // size, stored size, offset: the order of the field
      Append(zip64, Read32(record, field), 8);
      // All ones send a reader to the zip64 field; the real value has to be copied out first.
      Write32(record, field, 0xFFFFFFFF);
    }
    // Behind the extra fields already there and before the record's comment. The extra length
    // grows by 28: 4 bytes of header and 24 of values.
    record.insert(46 + name + extra, zip64);
    Write16(record, 30, static_cast<std::uint32_t>(extra + zip64.size()));
    out += record;
    at += length;
  }
  // Both are taken before the end records are added: `size` covers the directory alone, and
  // `end64` is where the zip64 end record will start.
  const std::uint64_t size = out.size() - directory, end64 = out.size();
  out += "PK\x06\x06";
  Append(out, 44, 8); // the record's size after this field
  Append(out, 45, 2); // made by, needed: zip64
  Append(out, 45, 2);
  Append(out, 0, 8); // this disk, the directory's disk
  Append(out, count, 8);
  Append(out, count, 8);
  Append(out, size, 8);
  Append(out, directory, 8);
  out += "PK\x06\x07";
  Append(out, 0, 4);
  Append(out, end64, 8);
  Append(out, 1, 4); // disks
  out += "PK\x05\x06";
  Append(out, 0, 4);
  // One write fills both 16-bit counts.
  Append(out, 0xFFFFFFFF, 4);         // the counts, in the zip64 record
  Append(out, 0xFFFFFFFFFFFFFFFF, 8); // the directory's size and offset likewise
  Append(out, 0, 2);
  WriteBytes(jar, out);
}

void DropZip64End(const NativePath &jar) {
  const QByteArray bytes = ReadFile(jar);
  const qsizetype end = bytes.lastIndexOf("PK\x05\x06");
  // The locator takes the 20 bytes right before the end record.
  ASSERT_GE(end, 20);
  ASSERT_EQ(bytes.mid(end - 20, 4), QByteArray("PK\x06\x07"));
  const qsizetype end64 = Read32(bytes, end - 20 + 8);
  ASSERT_EQ(bytes.mid(end64, 4), QByteArray("PK\x06\x06"));
  QByteArray out = bytes.left(end64) + "PK\x05\x06";
  Append(out, 0, 4);
  // Only the low 16 bits stay: 65,537 entries are written as 1.
  Append(out, Read32(bytes, end64 + 32) & 0xFFFF, 2); // the counts
  Append(out, Read32(bytes, end64 + 32) & 0xFFFF, 2);
  Append(out, Read32(bytes, end64 + 40), 4); // the directory's size and offset
  Append(out, Read32(bytes, end64 + 48), 4);
  Append(out, 0, 2);
  WriteBytes(jar, out);
}

void Prepend(const NativePath &jar, const QByteArray &bytes) {
  WriteBytes(jar, bytes + ReadFile(jar));
}

} // namespace brenvik::test
