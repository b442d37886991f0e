// The scanner works on the bytes; its results equal those of the search over hex text.
#include "extract/scanner.h"

#include "platform/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brenvik {
namespace {

// Every excluded fragment holds one of the bytes "v", ">", ")" and "." (java, init>, ;) (II) (I)
// () III) )V, .name .lang .png); the search for those anchors and for the bytes 00 and 01 runs
// sixteen bytes at a time, and only an anchor that turns up is looked at more closely.
constexpr std::array<bool, 256> MakeAnchors() {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("v>)."))
    table[c] = true;
  return table;
}
[[maybe_unused]] constexpr std::array<bool, 256> kAnchor = MakeAnchors();

// Bit i of each mask stands for byte i of a block of sixteen.
struct BlockMasks {
  unsigned low;    // 00 or 01
  unsigned anchor; // an anchor byte
  unsigned high;   // a byte of 80 or above (not ASCII)
};

// The masks of the sixteen bytes at p, which must all be readable.
inline BlockMasks ClassifyBlock(const unsigned char *p) {
#if defined(__SSE2__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  const __m128i low = _mm_cmpeq_epi8(_mm_subs_epu8(x, _mm_set1_epi8(1)), _mm_setzero_si128());
  const __m128i anchor = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('v')), _mm_cmpeq_epi8(x, _mm_set1_epi8('>'))),
      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(')')), _mm_cmpeq_epi8(x, _mm_set1_epi8('.'))));
  return {static_cast<unsigned>(_mm_movemask_epi8(low)),
          static_cast<unsigned>(_mm_movemask_epi8(anchor)),
          static_cast<unsigned>(_mm_movemask_epi8(x))};
#else
  BlockMasks masks{};
  for (unsigned i = 0; i < 16; ++i) {
    masks.low |= unsigned{p[i] <= 0x01} << i;
    masks.anchor |= unsigned{kAnchor[p[i]]} << i;
    masks.high |= unsigned{p[i] >= 0x80} << i;
  }
  return masks;
#endif
}

inline bool Holds(const unsigned char *p, std::string_view s) {
  return std::memcmp(p, s.data(), s.size()) == 0;
}

// True when an excluded fragment lies inside d[s, e) around the anchor byte at d[q].
inline bool FragmentAround(const unsigned char *d, size_t s, size_t e, size_t q) {
  switch (d[q]) {
  case 'v':
    return q >= s + 2 && q + 2 <= e && Holds(d + q - 2, "java");
  case '>':
    return q >= s + 4 && Holds(d + q - 4, "init");
  case ')':
    return (q + 2 <= e && d[q + 1] == 'V') ||
           (q >= s + 1 && (d[q - 1] == ';' || d[q - 1] == '(')) ||
           (q >= s + 2 && d[q - 1] == 'I' && d[q - 2] == '(') ||
           (q >= s + 3 && d[q - 1] == 'I' && d[q - 2] == 'I' &&
            (d[q - 3] == '(' || d[q - 3] == 'I'));
  case '.':
    return (q + 5 <= e && (Holds(d + q + 1, "name") || Holds(d + q + 1, "lang"))) ||
           (q + 4 <= e && Holds(d + q + 1, "png"));
  }
  return false;
}

// What a look at the cut d[s, e) of a match found.
struct CutVerdict {
  bool excluded;
  bool ascii;    // every byte below 80 (meaningful when not excluded)
  size_t resume; // no 01 byte lies in d[s, resume): the search may go on from there
};

// Looks at the cut d[s, e) of the n bytes at d, sixteen bytes at a time: a 00 or 01 byte or a
// fragment excludes it. A block that would reach past n is copied out first.
inline CutVerdict ExamineCut(const unsigned char *d, size_t n, size_t s, size_t e) {
  unsigned high = 0;
  for (size_t b = s; b < e; b += 16) {
    BlockMasks masks;
    if (n - b >= 16) {
      masks = ClassifyBlock(d + b);
    } else {
      unsigned char tail[16] = {};
      std::memcpy(tail, d + b, n - b);
      masks = ClassifyBlock(tail);
    }
    const unsigned inCut = e - b >= 16 ? 0xFFFFu : (1u << (e - b)) - 1;
    if (const unsigned low = masks.low & inCut)
      return {true, false, b + static_cast<size_t>(std::countr_zero(low))};
    for (unsigned anchors = masks.anchor & inCut; anchors; anchors &= anchors - 1)
      if (FragmentAround(d, s, e, b + static_cast<size_t>(std::countr_zero(anchors))))
        return {true, false, std::min(b + 16, e)};
    high |= masks.high & inCut;
  }
  return {false, high == 0, e};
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
    pos = start; // the search resumes right after the length byte, inside the cut
    if (length < 2)
      continue;
    const size_t end = start + std::min(length, n - start);
    const CutVerdict verdict = ExamineCut(data, n, start, end);
    if (!verdict.excluded)
      visit(QByteArrayView(data + start, static_cast<qsizetype>(end - start)), verdict.ascii);
    pos = verdict.resume;
  }
  return pos;
}

// Appends the decoded cut to a candidate list.
struct Decoder {
  QStringList &list;
  void operator()(QByteArrayView cut, bool ascii) const {
    if (ascii) {
      list.append(QString::fromLatin1(cut));
      return;
    }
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
    VisitBytes(result.storage_, [&](QByteArrayView cut, bool) {
      result.cuts_.push_back({cut.data() - base, cut.size()});
    });
    return result;
  }
  // A streamed file's chunks do not stay: the cuts are copied, end to end.
  InputFile file(path);
  VisitStream([&file](char *to, std::int64_t n) { return file.readFull(to, n); },
              [&file] { file.rewind(); }, kScanChunk,
              [&](QByteArrayView cut, bool) {
                result.cuts_.push_back({result.storage_.size(), cut.size()});
                result.storage_.append(cut);
              });
  return result;
}

void VisitClassFileCandidates(const NativePath &path,
                              const std::function<void(QByteArrayView cut)> &visit) {
  VisitFile(path, [&visit](QByteArrayView cut, bool) { visit(cut); });
}

} // namespace brenvik
