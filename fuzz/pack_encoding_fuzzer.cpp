// Fuzzes the pack reader's choice of encoding: a pack's text saved as UTF-8, UTF-16 (either byte
// order) or GB18030 reads as the same entries, and whatever it reads cleanly, written and read
// again, comes back the same.
#include "langpack/langpack.h"
#include "langpack/pack_reader.h"
#include "platform/utf8.h"

#include <cstdlib>
#include <iconv.h>
#include <optional>

namespace {

// The text in GB18030 through the C library's converter (the fuzzer's reference only); nothing
// for a text that GB18030 cannot hold.
std::optional<QByteArray> Gb18030(const QString &text) {
  static const iconv_t cd = ::iconv_open("GB18030", "UTF-16LE");
  QByteArray out(text.size() * 4 + 4, '\0');
  char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
  size_t inLeft = static_cast<size_t>(text.size()) * 2;
  char *outPtr = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
    return std::nullopt;
  out.resize(outPtr - out.data());
  return out;
}

QByteArray Utf16(const QString &text, bool bigEndian) {
  QByteArray out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (QChar c : text) {
    const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode());
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const QByteArray rest(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
  const QString text = brenvik::DecodeUtf8(rest);
  QByteArray bytes;
  switch (data[0] % 4) {
  case 0:
    bytes = rest; // any bytes, as a file might hold them
    break;
  case 1:
  case 2:
    bytes = Utf16(text, data[0] % 4 == 2);
    break;
  default:
    if (const std::optional<QByteArray> gb = Gb18030(text))
      bytes = *gb;
    else
      return 0;
  }
  const brenvik::LanguagePackContents read = brenvik::ParseLanguagePack(bytes);
  if (data[0] % 4 != 0) {
    // A text saved whole in another encoding reads as its UTF-8 form does; GB18030 only where
    // it is taken for GB18030 (a short text may read as UTF-8 just as well).
    const brenvik::LanguagePackContents utf8 = brenvik::ParseLanguagePack(text.toUtf8());
    const bool utf16 = data[0] % 4 != 3;
    if (utf16 && !read.undecodedLineNumbers.isEmpty())
      std::abort();
    if ((utf16 || read.encoding == brenvik::TextEncoding::Gb18030) && read.entries != utf8.entries)
      std::abort();
  }
  if (!read.undecodedLineNumbers.isEmpty())
    return 0; // read with U+FFFD in places: not accepted as it stands

  const brenvik::LanguagePackContents again =
      brenvik::ParseLanguagePack(brenvik::FormatLanguagePack(read.entries));
  QList<brenvik::PackEntry> kept; // a key beginning with "[" (from "[x=y") the writer leaves out
  for (const brenvik::PackEntry &entry : read.entries)
    if (!entry.key.startsWith(u'['))
      kept.append(entry);
  if (again.entries != kept || !again.undecodedLineNumbers.isEmpty() ||
      again.encoding != brenvik::TextEncoding::Utf8)
    std::abort();
  return 0;
}
