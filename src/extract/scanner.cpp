// The scanner works on the bytes; its results equal those of the search over hex text.
#include "extract/scanner.h"

#include "platform/utf8.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace brenvik {
namespace {

// Bytes that can start an excluded sequence (or are excluded themselves).
constexpr std::array<bool, 256> MakeSuspects() {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\x00\x01j;i(I.)", 9))
    table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kSuspect = MakeSuspects();

inline bool HasAt(const unsigned char *p, const unsigned char *end, std::string_view s) {
  return static_cast<size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// True when an excluded byte or fragment begins at p (a byte that kSuspect marks).
inline bool ExcludedAt(const unsigned char *p, const unsigned char *end) {
  switch (*p) {
  case 0x00:
  case 0x01:
    return true;
  case 'j':
    return HasAt(p, end, "java");
  case ';':
    return HasAt(p, end, ";)");
  case 'i':
    return HasAt(p, end, "init>");
  case '(':
    return HasAt(p, end, "(II)") || HasAt(p, end, "(I)") || HasAt(p, end, "()");
  case 'I':
    return HasAt(p, end, "III)");
  case '.':
    return HasAt(p, end, ".name") || HasAt(p, end, ".lang") || HasAt(p, end, ".png");
  case ')':
    return HasAt(p, end, ")V");
  }
  return false;
}

// True when the cut holds a byte that every exclusion needs: 00, 01, or one of "v", ">", ")"
// and "." (java, init>, ;) (II) (I) () III) )V, .name .lang .png). Most cuts hold none, and this
// test looks at eight bytes at a time without a branch.
bool MayBeExcluded(const unsigned char *p, const unsigned char *end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  for (; end - p >= 8; p += 8) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if (hasZeroByte(x & ~kOnes) | hasZeroByte(x ^ ('v' * kOnes)) | hasZeroByte(x ^ ('>' * kOnes)) |
        hasZeroByte(x ^ (')' * kOnes)) | hasZeroByte(x ^ ('.' * kOnes)))
      return true;
  }
  for (; p < end; ++p)
    if (*p <= 0x01 || *p == 'v' || *p == '>' || *p == ')' || *p == '.')
      return true;
  return false;
}

// True when the cut holds the byte 00 or 01, or the bytes of an excluded ASCII fragment.
bool IsExcluded(const unsigned char *p, const unsigned char *end) {
  if (!MayBeExcluded(p, end))
    return false;
  for (; p < end; ++p)
    if (kSuspect[*p] && ExcludedAt(p, end))
      return true;
  return false;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  return 0;
}

} // namespace

QString FileToHexText(const NativePath &path) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const QByteArray bytes = ReadWholeFile(path);
  QString hex(bytes.size() * 3, Qt::Uninitialized);
  char16_t *out = reinterpret_cast<char16_t *>(hex.data());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = kDigits[b >> 4];
    *out++ = kDigits[b & 0x0F];
    *out++ = u' ';
  }
  return hex;
}

QString HexTextToString(QStringView cut) {
  QByteArray bytes;
  bytes.reserve(cut.size() / 3 + 1);
  qsizetype i = 0;
  while (i < cut.size()) {
    if (cut[i] == u' ') {
      ++i;
      continue;
    }
    unsigned value = 0;
    for (; i < cut.size() && cut[i] != u' '; ++i)
      value = value * 16 + HexDigit(cut[i].unicode());
    bytes.append(static_cast<char>(value & 0xFF));
  }
  return DecodeUtf8(bytes);
}

namespace {

constexpr unsigned char kMagic[] = {0xCA, 0xFE, 0xBA, 0xBE};

// A match and its cut span at most this many bytes: 01, 00, the length byte and 255 bytes.
constexpr size_t kLongestMatch = 3 + 255;

// Scans data[pos, n) for matches and hands each candidate's cut to `visit`. Unless `atEnd`, it
// stops before a match whose cut could reach past `n`, so the caller can bring more data.
// Returns where the search goes on (relative to `data`).
template <typename Visit>
size_t ScanSpan(const unsigned char *data, size_t n, size_t pos, bool atEnd, Visit &&visit) {
  const size_t decidable = atEnd ? n : (n >= kLongestMatch ? n - kLongestMatch + 1 : 0);
  while (pos < decidable && pos + 2 < n) {
    const void *hit = std::memchr(data + pos, 0x01, std::min(decidable, n - 2) - pos);
    if (!hit)
      return std::max(pos, std::min(decidable, n - 2));
    const size_t k = static_cast<const unsigned char *>(hit) - data;
    if (data[k + 1] != 0x00) {
      pos = k + 1;
      continue;
    }
    const size_t length = data[k + 2];
    const size_t start = k + 3;
    const size_t cut = std::min(length, n - start);
    if (length > 1 && !IsExcluded(data + start, data + start + cut))
      visit(QByteArrayView(data + start, static_cast<qsizetype>(cut)));
    pos = k + 3; // the search resumes right after the length byte, inside the cut
  }
  return pos;
}

// Appends the decoded cut to a candidate list.
struct Decoder {
  QStringList &list;
  void operator()(QByteArrayView cut) const {
    // Decoded on the stack first, so each candidate is one allocation of its exact size.
    char16_t units[255];
    const qsizetype count = DecodeUtf8To(units, cut);
    list.append(QString(reinterpret_cast<const QChar *>(units), count));
  }
};

bool HasSignature(QByteArrayView bytes) {
  // An empty view may have no data pointer at all, which memmem must not see.
  return bytes.size() >= static_cast<qsizetype>(sizeof kMagic) &&
         ::memmem(bytes.data(), static_cast<size_t>(bytes.size()), kMagic, sizeof kMagic);
}

} // namespace

namespace {

template <typename Visit> void VisitBytes(QByteArrayView bytes, Visit &&visit) {
  if (HasSignature(bytes))
    ScanSpan(reinterpret_cast<const unsigned char *>(bytes.data()),
             static_cast<size_t>(bytes.size()), 0, true, visit);
}

template <typename Visit>
void VisitStream(const std::function<std::int64_t(char *, std::int64_t)> &read,
                 const std::function<void()> &rewind, std::int64_t chunkSize, Visit &&visit) {
  chunkSize = std::max<std::int64_t>(chunkSize, kLongestMatch);
  QByteArray buffer(static_cast<qsizetype>(chunkSize + kLongestMatch), Qt::Uninitialized);
  auto *data = reinterpret_cast<unsigned char *>(buffer.data());

  // First pass: the signature may stand anywhere, even after the last string.
  bool signature = false;
  size_t kept = 0; // bytes carried over from the previous chunk
  for (;;) {
    const std::int64_t got = read(buffer.data() + kept, chunkSize);
    const size_t n = kept + static_cast<size_t>(got);
    if (HasSignature(QByteArrayView(buffer.constData(), static_cast<qsizetype>(n)))) {
      signature = true;
      break;
    }
    if (got == 0)
      break;
    kept = std::min<size_t>(n, sizeof kMagic - 1);
    std::memmove(data, data + n - kept, kept);
  }
  if (!signature)
    return;

  // Second pass: the search, carrying over the part that a later chunk may still complete.
  rewind();
  kept = 0;
  size_t pos = 0;
  for (;;) {
    const std::int64_t got = read(buffer.data() + kept, chunkSize);
    const size_t n = kept + static_cast<size_t>(got);
    pos = ScanSpan(data, n, pos, got == 0, visit);
    if (got == 0)
      return;
    const size_t from = std::min(pos, n);
    kept = n - from;
    std::memmove(data, data + from, kept);
    pos -= from;
  }
}

template <typename Visit> void VisitFile(const NativePath &path, Visit &&visit) {
  bool larger = false;
  const QByteArray bytes = ReadWholeFile(path, kWholeScanLimit, &larger);
  if (!larger) {
    VisitBytes(bytes, visit);
    return;
  }
  InputFile file(path);
  VisitStream([&file](char *to, std::int64_t n) { return file.readFull(to, n); },
              [&file] { file.rewind(); }, kScanChunk, visit);
}

} // namespace

QStringList ScanBytes(QByteArrayView bytes) {
  QStringList list;
  if (HasSignature(bytes))
    list.reserve(bytes.size() / 80); // about one candidate per 80 bytes of a class file
  VisitBytes(bytes, Decoder{list});
  return list;
}

QStringList ScanStream(const std::function<std::int64_t(char *, std::int64_t)> &read,
                       const std::function<void()> &rewind, std::int64_t chunkSize) {
  QStringList list;
  VisitStream(read, rewind, chunkSize, Decoder{list});
  return list;
}

QStringList ScanClassFile(const NativePath &path) {
  QStringList list;
  VisitFile(path, Decoder{list});
  return list;
}

QString CandidateCuts::text(qsizetype i) const {
  char16_t units[255]; // a cut is at most 255 bytes
  const qsizetype count = DecodeUtf8To(units, bytes(i));
  return QString(reinterpret_cast<const QChar *>(units), count);
}

CandidateCuts ScanClassFileCuts(const NativePath &path) {
  CandidateCuts result;
  bool larger = false;
  result.storage_ = ReadWholeFile(path, kWholeScanLimit, &larger);
  if (!larger) {
    // The cuts point into the file's bytes, which the result keeps.
    const char *base = result.storage_.constData();
    VisitBytes(result.storage_, [&](QByteArrayView cut) {
      result.cuts_.push_back({cut.data() - base, cut.size()});
    });
    return result;
  }
  // A streamed file's chunks do not stay: the cuts are copied, end to end.
  InputFile file(path);
  VisitStream([&file](char *to, std::int64_t n) { return file.readFull(to, n); },
              [&file] { file.rewind(); }, kScanChunk,
              [&](QByteArrayView cut) {
                result.cuts_.push_back({result.storage_.size(), cut.size()});
                result.storage_.append(cut);
              });
  return result;
}

void VisitClassFileCandidates(const NativePath &path,
                              const std::function<void(QByteArrayView cut)> &visit) {
  VisitFile(path, visit);
}

} // namespace brenvik
