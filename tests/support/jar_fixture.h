// Jars for the tests, written with libzip, and the byte edits that spoil them in chosen ways.
#pragma once

#include "platform/files.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace brenvik::test {

struct JarEntry {
  NativePath name;
  QByteArray bytes;
  bool stored = false;            // kept as is rather than deflated
  std::int32_t method = -1;       // a libzip ZIP_CM_* method instead, e.g. one only libzip reads
  const char *password = nullptr; // encrypted with it (traditional PKWARE encryption)
  int host = -1;                  // the "version made by" host (a ZIP_OPSYS_* value), if not Unix
  std::uint32_t attributes = 0;   // its external attributes, with `host`
};

// Writes a jar holding `entries` in the given order (a name ending in "/" is a folder entry);
// returns `path`.
NativePath WriteJar(const NativePath &path, const std::vector<JarEntry> &entries);

// Replaces the file at `path` with `bytes`.
void WriteBytes(const NativePath &path, const QByteArray &bytes);

// Which field of an entry's headers to overwrite (the method takes the low 16 bits of a value).
enum class JarField { Crc, StoredSize, Size, Method };

// Overwrites `field` of entry `name` in both its local header and its central directory record.
void PatchEntry(const NativePath &jar, const NativePath &name, JarField field, std::uint32_t value);

// Inverts the first byte of the stored data of entry `name`.
void FlipFirstDataByte(const NativePath &jar, const NativePath &name);

// Renames entry `from` to `to`, a name of the same length, in both its headers: how a jar comes
// to hold a name twice, which libzip will not write.
void RenameEntry(const NativePath &jar, const NativePath &from, const NativePath &to);

// Rewrites the jar's central directory in the zip64 form: each record's sizes and offset in a
// zip64 extra field, and a zip64 end record with its locator before the end record.
void MakeZip64(const NativePath &jar);

// Rewrites a jar with zip64 end records (as libzip writes one of more than 65,535 entries) as
// some older zippers wrote it: the end record alone, its count of entries cut to 16 bits.
void DropZip64End(const NativePath &jar);

// Puts `bytes` before the jar's own, its offsets left as they are (as an executable jar with a
// start script).
void Prepend(const NativePath &jar, const QByteArray &bytes);

} // namespace brenvik::test
