// Jar fixtures: libzip writes them, and the patches find entries through the central directory.
#include "support/jar_fixture.h"

#include "support/temp_tree.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <zip.h>

namespace brenvik::test {
namespace {

std::uint32_t Read16(const QByteArray &b, qsizetype at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t Read32(const QByteArray &b, qsizetype at) {
  return Read16(b, at) | Read16(b, at + 2) << 16;
}

void Write32(QByteArray &b, qsizetype at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<char>(value >> (8 * i));
}

struct Headers {
  qsizetype central = -1; // the central directory record
  qsizetype local = -1;   // the local header
};

Headers Find(const QByteArray &jar, const NativePath &name) {
  for (qsizetype at = jar.indexOf("PK\x01\x02"); at >= 0; at = jar.indexOf("PK\x01\x02", at + 1))
    if (jar.mid(at + 46, Read16(jar, at + 28)) == name)
      return {at, static_cast<qsizetype>(Read32(jar, at + 42))};
  ADD_FAILURE() << "no entry " << name.constData();
  return {};
}

} // namespace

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
      EXPECT_GE(zip_dir_add(zip, e.name.chopped(1).constData(), ZIP_FL_ENC_RAW), 0);
      continue;
    }
    // libzip keeps the buffers until zip_close; `entries` outlives it.
    zip_source_t *source = zip_source_buffer(zip, e.bytes.constData(), e.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, e.name.constData(), source, ZIP_FL_ENC_RAW);
    EXPECT_GE(index, 0) << e.name.constData();
    if (index < 0) {
      zip_source_free(source);
      continue;
    }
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
  EXPECT_EQ(zip_close(zip), 0) << zip_strerror(zip);
  return path;
}

void PatchEntry(const NativePath &jar, const NativePath &name, JarField field,
                std::uint32_t value) {
  QByteArray bytes = ReadFile(jar);
  const Headers h = Find(bytes, name);
  if (h.central < 0)
    return;
  const int offset = field == JarField::Crc ? 0 : field == JarField::StoredSize ? 4 : 8;
  Write32(bytes, h.central + 16 + offset, value);
  Write32(bytes, h.local + 14 + offset, value);
  WriteBytes(jar, bytes);
}

void FlipFirstDataByte(const NativePath &jar, const NativePath &name) {
  QByteArray bytes = ReadFile(jar);
  const Headers h = Find(bytes, name);
  if (h.central < 0)
    return;
  const qsizetype data = h.local + 30 + Read16(bytes, h.local + 26) + Read16(bytes, h.local + 28);
  bytes[data] = static_cast<char>(~bytes[data]);
  WriteBytes(jar, bytes);
}

void RenameEntry(const NativePath &jar, const NativePath &from, const NativePath &to) {
  ASSERT_EQ(from.size(), to.size());
  QByteArray bytes = ReadFile(jar);
  const Headers h = Find(bytes, from);
  if (h.central < 0)
    return;
  bytes.replace(h.central + 46, to.size(), to);
  bytes.replace(h.local + 30, to.size(), to);
  WriteBytes(jar, bytes);
}

void Prepend(const NativePath &jar, const QByteArray &bytes) {
  WriteBytes(jar, bytes + ReadFile(jar));
}

} // namespace brenvik::test
