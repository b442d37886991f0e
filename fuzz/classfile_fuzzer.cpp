// Fuzzes the class-file reader on any bytes: it never reads out of bounds or fails, and every
// text it reports stands where it says, after its tag and length.
#include "classfile/class_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView bytes(data, static_cast<qsizetype>(size));
  const auto read = brenvik::ReadClassFileConstants(bytes);
  if (!read)
    return 0;
  for (const brenvik::Utf8Constant &c : read->utf8) {
    if (c.offset < 3 || c.offset + c.length > bytes.size() || data[c.offset - 3] != 1 ||
        (data[c.offset - 2] << 8 | data[c.offset - 1]) != c.length ||
        c.text != brenvik::DecodeModifiedUtf8(bytes.sliced(c.offset, c.length)))
      std::abort();
  }
  return 0;
}
