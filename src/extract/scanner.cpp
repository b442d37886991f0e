// The scanner works on the bytes; its results equal those of the search over hex text.
#include "extract/scanner.h"

#include "platform/block_strings.h"
#include "platform/parallel.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <utility>

// BRENVIK_PORTABLE_SCAN builds the plain form of the mask computation on any processor, so that
// form is tested too; BRENVIK_SSE2_SCAN the SSE2 form alone, which processors without AVX2 take.
#if defined(__SSE2__) && !defined(BRENVIK_PORTABLE_SCAN)
#define BRENVIK_SCAN_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__) && !defined(BRENVIK_SSE2_SCAN)
#define BRENVIK_SCAN_AVX2 1
#include <immintrin.h>
#endif
#endif

namespace brenvik {
namespace {

// A match and its cut span at most this many bytes: 01, 00, the length byte and 255 bytes.
constexpr size_t kLongestMatch = 3 + 255;

// Every excluded fragment holds one of the bytes "v", ">", ")" and "." (java, init>, ;) (II) (I)
// () III) )V, .name .lang .png). The search marks those anchors, the bytes 00 and 01 and the
// tags in masks of 64 bytes, and only an anchor inside a cut is looked at more closely.
constexpr std::array<bool, 256> MakeAnchors() {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("v>)."))
    table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kAnchor = MakeAnchors();

// The masks of 64 bytes of the data: bit i stands for byte 64w + i of word w.
struct MaskWord {
  std::uint64_t tag;    // 01 followed by 00 and a length byte, all inside the data
  std::uint64_t low;    // 00 or 01
  std::uint64_t anchor; // an anchor byte
  std::uint64_t high;   // 80 or above (not ASCII)
};

// The mask of bits [from, to) of a word (from < to <= 64).
inline std::uint64_t BitRange(unsigned from, unsigned to) {
  const std::uint64_t below = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
  return below & (~std::uint64_t{0} << from);
}

// The bits of one 64-byte word before the data's end is taken into account.
struct RawMasks {
  std::uint64_t one, zero, anchor, high;
};

// The masks of word w of the n bytes at d from its raw bits, `p` being where its bytes (and the
// one after them) were read: the data, or a copy of its end.
inline MaskWord FinishMasks(RawMasks raw, const unsigned char *p, size_t n, size_t w) {
  const size_t left = n - w * 64;
  const std::uint64_t zeroAfter = (raw.zero >> 1) | (std::uint64_t{p[64] == 0x00} << 63);
  MaskWord masks{raw.one & zeroAfter, raw.one | raw.zero, raw.anchor, raw.high};
  if (left < 64) {
    const std::uint64_t inside = BitRange(0, static_cast<unsigned>(left));
    masks.low &= inside;
    masks.anchor &= inside;
    masks.high &= inside;
  }
  // A tag needs its length byte inside the data too.
  if (left < 66)
    masks.tag &= left > 2 ? BitRange(0, static_cast<unsigned>(left - 2)) : 0;
  return masks;
}

// Where the 65 bytes of word w (the word and the byte after it) can be read: in the data, or
// for the end of the data in `tail`, filled with a copy and FF bytes after it.
inline const unsigned char *WordBytes(const unsigned char *d, size_t n, size_t w,
                                      unsigned char (&tail)[65]) {
  const size_t at = w * 64;
  const size_t left = n - at;
  if (left >= sizeof tail)
    return d + at;
  // The end of the data is looked at in a copy; bits past the end are cleared after.
  std::memset(tail, 0xFF, sizeof tail);
  std::memcpy(tail, d + at, left);
  return tail;
}

// The masks of words [w, w + count) of the n bytes at d, into `out`: the form for any processor,
// or with SSE2.
void ComputeMasks(const unsigned char *d, size_t n, size_t w, size_t count, MaskWord *out) {
  for (size_t i = 0; i < count; ++i) {
    unsigned char tail[65];
    const unsigned char *p = WordBytes(d, n, w + i, tail);
    std::uint64_t one = 0, zero = 0, anchor = 0, high = 0;
#if defined(BRENVIK_SCAN_SSE2)
    for (unsigned j = 0; j < 4; ++j) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * j));
      const auto bits = [j](__m128i m) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(m))} << (16 * j);
      };
      one |= bits(_mm_cmpeq_epi8(x, _mm_set1_epi8(0x01)));
      zero |= bits(_mm_cmpeq_epi8(x, _mm_setzero_si128()));
      anchor |= bits(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('v')),
                                               _mm_cmpeq_epi8(x, _mm_set1_epi8('>'))),
                                  _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(')')),
                                               _mm_cmpeq_epi8(x, _mm_set1_epi8('.')))));
      high |= bits(x);
    }
#else
    for (unsigned k = 0; k < 64; ++k) {
      one |= std::uint64_t{p[k] == 0x01} << k;
      zero |= std::uint64_t{p[k] == 0x00} << k;
      anchor |= std::uint64_t{kAnchor[p[k]]} << k;
      high |= std::uint64_t{p[k] >= 0x80} << k;
    }
#endif
    out[i] = FinishMasks({one, zero, anchor, high}, p, n, w + i);
  }
}

#if defined(BRENVIK_SCAN_AVX2)
// The top bits of the 32 bytes of `m`, as bits [32 half, 32 half + 32) of a word.
__attribute__((target("avx2"))) inline std::uint64_t HalfBits(__m256i m, unsigned half) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(m))} << (32 * half);
}

// ComputeMasks with AVX2: half the instructions of SSE2 for the pass over every byte.
__attribute__((target("avx2"))) void ComputeMasksAvx2(const unsigned char *d, size_t n, size_t w,
                                                      size_t count, MaskWord *out) {
  for (size_t i = 0; i < count; ++i) {
    unsigned char tail[65];
    const unsigned char *p = WordBytes(d, n, w + i, tail);
    RawMasks raw{};
    for (unsigned j = 0; j < 2; ++j) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * j));
      raw.one |= HalfBits(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(0x01)), j);
      raw.zero |= HalfBits(_mm256_cmpeq_epi8(x, _mm256_setzero_si256()), j);
      raw.anchor |=
          HalfBits(_mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('v')),
                                                   _mm256_cmpeq_epi8(x, _mm256_set1_epi8('>'))),
                                   _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(')')),
                                                   _mm256_cmpeq_epi8(x, _mm256_set1_epi8('.')))),
                   j);
      raw.high |= HalfBits(x, j);
    }
    out[i] = FinishMasks(raw, p, n, w + i);
  }
}
#endif

using MaskFill = void (*)(const unsigned char *, size_t, size_t, size_t, MaskWord *);

// The fastest form of ComputeMasks this processor runs, chosen once.
MaskFill ChosenMaskFill() {
#if defined(BRENVIK_SCAN_AVX2)
  static const MaskFill chosen = __builtin_cpu_supports("avx2") ? ComputeMasksAvx2 : ComputeMasks;
  return chosen;
#else
  return ComputeMasks;
#endif
}

// The masks of the n bytes at d, computed a window of words at a time when first asked for. A
// window reaches a cut's length past its first kWindow words, so a search that moves forward
// and looks at most one cut ahead seldom computes a word twice; any word may still be asked for.
class ByteMasks {
public:
  ByteMasks(const unsigned char *d, size_t n) : d_(d), n_(n), fill_(ChosenMaskFill()) {}

  // The masks of word w; 64w must lie inside the data.
  const MaskWord &word(size_t w) {
    if (w - base_ >= count_)
      fill(w);
    return words_[w - base_];
  }

  // The first tag at or after `from` and before `limit`, or `limit` when there is none.
  size_t nextTag(size_t from, size_t limit) {
    size_t w = from / 64;
    std::uint64_t tags = word(w).tag & (~std::uint64_t{0} << (from % 64));
    while (tags == 0) {
      if (++w * 64 >= limit)
        return limit;
      tags = word(w).tag;
    }
    return std::min(limit, w * 64 + static_cast<size_t>(std::countr_zero(tags)));
  }

private:
  static constexpr size_t kWindow = 64;
  static constexpr size_t kReach = kWindow + (kLongestMatch + 63) / 64 + 1;

  void fill(size_t w) {
    base_ = w;
    count_ = std::min(kReach, (n_ + 63) / 64 - w);
    fill_(d_, n_, w, count_, words_.data());
  }

  const unsigned char *d_;
  size_t n_;
  MaskFill fill_;
  size_t base_ = 0;
  size_t count_ = 0; // words_[0, count_) hold words base_ on
  std::array<MaskWord, kReach> words_;
};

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

// Looks at the cut d[s, e) through the masks: a 00 or 01 byte or a fragment excludes it.
inline CutVerdict ExamineCut(ByteMasks &masks, const unsigned char *d, size_t s, size_t e) {
  const size_t first = s / 64, last = (e - 1) / 64;
  std::uint64_t high = 0;
  bool fragment = false;
  for (size_t w = first; w <= last; ++w) {
    const MaskWord &word = masks.word(w);
    std::uint64_t range = ~std::uint64_t{0};
    if (w == first)
      range <<= s % 64;
    if (w == last)
      range &= ~std::uint64_t{0} >> (63 - (e - 1) % 64);
    if (const std::uint64_t low = word.low & range)
      return {true, false, w * 64 + static_cast<size_t>(std::countr_zero(low))};
    for (std::uint64_t anchors = word.anchor & range; anchors && !fragment; anchors &= anchors - 1)
      fragment = FragmentAround(d, s, e, w * 64 + static_cast<size_t>(std::countr_zero(anchors)));
    high |= word.high & range;
  }
  return {fragment, high == 0, e};
}

constexpr char kMagic[] = {char(0xCA), char(0xFE), char(0xBA), char(0xBE)};

// Lets a search go through every match (see ScanSpan).
struct EveryMatch {
  bool operator()(size_t) const { return true; }
};

// Scans data[pos, n) for matches and hands each candidate's cut to `visit`. Unless `atEnd`, it
// stops before a match whose cut could reach past `n`, so the caller can bring more data. Each
// match's place is first told to `goOn`: when it answers false, the search stops there. Returns
// where the search goes on (relative to `data`).
template <typename Visit, typename GoOn = EveryMatch>
size_t ScanSpan(const unsigned char *data, size_t n, size_t pos, bool atEnd, Visit &&visit,
                GoOn &&goOn = GoOn{}) {
  const size_t decidable = atEnd ? n : (n >= kLongestMatch ? n - kLongestMatch + 1 : 0);
  const size_t limit = n > 2 ? std::min(decidable, n - 2) : 0; // where no match can start
  ByteMasks masks(data, n);
  while (pos < limit) {
    const size_t k = masks.nextTag(pos, limit);
    if (k == limit)
      return limit;
    if (!goOn(k))
      return k;
    const size_t length = data[k + 2];
    const size_t start = k + 3;
    pos = start; // the search resumes right after the length byte, inside the cut
    if (length < 2)
      continue;
    const size_t end = start + std::min(length, n - start);
    const CutVerdict verdict = ExamineCut(masks, data, start, end);
    if (!verdict.excluded)
      visit(QByteArrayView(data + start, static_cast<qsizetype>(end - start)), verdict.ascii);
    pos = verdict.resume;
  }
  return pos;
}

// Eight ASCII bytes as eight UTF-16 units.
inline void Widen8(const unsigned char *in, char16_t *out) {
#if defined(BRENVIK_SCAN_SSE2)
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
  for (int i = 0; i < 8; ++i)
    out[i] = in[i];
#endif
}

// Copies n ASCII bytes to UTF-16 units in blocks whose last one overlaps the one before, so a
// candidate's length costs few branches that the processor cannot foresee. (A cut that the end
// of the data shortens may hold fewer than two bytes.)
inline void WidenAscii(const unsigned char *in, qsizetype n, char16_t *out) {
  if (n >= 8) {
    for (qsizetype i = 0; i < n - 8; i += 8)
      Widen8(in + i, out + i);
    Widen8(in + n - 8, out + n - 8);
    return;
  }
  if (n >= 4) {
    for (qsizetype i = 0; i < 4; ++i) {
      out[i] = in[i];
      out[n - 4 + i] = in[n - 4 + i];
    }
    return;
  }
  for (qsizetype i = 0; i < n; ++i)
    out[i] = in[i];
}

// Appends the decoded cuts to a candidate list, in blocks that the strings share: one
// allocation for some hundred short strings, where one each took a third of the scan.
class Decoder {
public:
  explicit Decoder(QStringList &list) : list_(list) {}

  void operator()(QByteArrayView cut, bool ascii) {
    char16_t *const at = strings_.room(cut.size()); // a unit or less for each byte
    qsizetype count = cut.size();
    if (ascii)
      WidenAscii(reinterpret_cast<const unsigned char *>(cut.data()), count, at);
    else
      count = DecodeUtf8To(at, cut);
    list_.append(strings_.take(count));
  }

private:
  QStringList &list_;
  BlockStrings<QString> strings_{8192};
};

bool HasSignature(QByteArrayView bytes) {
  // Class files begin with it, so the search mostly ends at the first byte.
  return std::string_view(bytes.data(), static_cast<size_t>(bytes.size()))
             .find(std::string_view(kMagic, sizeof kMagic)) != std::string_view::npos;
}

} // namespace

namespace {

template <typename Visit> void VisitBytes(QByteArrayView bytes, Visit &&visit) {
  if (HasSignature(bytes))
    ScanSpan(reinterpret_cast<const unsigned char *>(bytes.data()),
             static_cast<size_t>(bytes.size()), 0, true, visit);
}

// Chunks from this size on are searched on several threads; smaller ones (in tests) on the
// caller's alone, as handing them over would cost more than searching them.
constexpr std::int64_t kThreadedChunk = 64 * 1024;
// The most threads that search one stream, the caller's among them (which also joins the chunks
// and hands their candidates on): more made `scan` no faster, as the chunks are read in turn.
constexpr unsigned kStreamThreads = 4;

// A match that a chunk's own search went through: where its tag stands in the chunk, and its
// cut (which begins 3 bytes on) when that is a candidate.
struct ChunkMatch {
  size_t tag;
  size_t text; // where the candidates' text from this match on begins (see WriteText)
  std::uint16_t length;
  bool candidate;
  bool ascii;
};

// A chunk of a stream, searched on its own as if the search began at its first byte.
struct ScannedChunk {
  QByteArray buffer; // kLongestMatch bytes of room, for the bytes carried over, then the chunk's
  size_t size = 0;   // bytes read into it; 0 at the end of the stream
  std::vector<ChunkMatch> matches;
  std::string text; // its candidates made into text, when they are (see WriteText)
  size_t stop = 0;  // where that search stopped, before matches that later chunks decide

  unsigned char *data() { return reinterpret_cast<unsigned char *>(buffer.data()) + kLongestMatch; }
};

// How a streamed search hands its candidates on: each cut to `visit`, in order on the caller's
// thread, while the chunk lasts.
template <typename Visit> struct VisitCuts {
  static constexpr bool kMakesText = false;
  Visit &visit;

  void oneCut(QByteArrayView cut, bool ascii) { visit(cut, ascii); }
  void chunkFrom(ScannedChunk &chunk, size_t first) {
    for (size_t m = first; m < chunk.matches.size(); ++m)
      if (const ChunkMatch &match = chunk.matches[m]; match.candidate)
        visit(QByteArrayView(chunk.data() + match.tag + 3, match.length), match.ascii);
  }
};

// Or made into text by `format` on the searching threads, for `write` to take in order: the
// candidates of a whole chunk at once.
struct WriteText {
  static constexpr bool kMakesText = true;
  const CandidateFormat &format;
  const TextWrite &write;

  void oneCut(QByteArrayView cut, bool) {
    std::string text;
    format(cut, text);
    write(text);
  }
  void chunkFrom(ScannedChunk &chunk, size_t first) {
    if (first < chunk.matches.size())
      write(std::string_view(chunk.text).substr(chunk.matches[first].text));
  }
};

// Reads the chunks of a stream one after another, whichever thread asks for which chunk, and
// keeps their room for use again.
class ChunkReader {
public:
  ChunkReader(const StreamRead &read, std::int64_t chunkSize)
      : read_(read), chunkSize_(chunkSize) {}

  // Reads chunk i into `chunk`, once chunks [0, i) are read; after the end or a failed read of
  // an earlier chunk, reads nothing. Throws what reading threw.
  void read(size_t i, ScannedChunk &chunk) {
    std::unique_lock lock(mutex_);
    turnCame_.wait(lock, [&] { return turn_ == i; });
    struct NextTurn {
      ChunkReader &reader;
      ~NextTurn() {
        ++reader.turn_;
        reader.turnCame_.notify_all();
      }
    } next{*this};
    if (over_)
      return;
    over_ = true; // unless the read succeeds
    if (spare_.empty()) {
      chunk.buffer =
          QByteArray(static_cast<qsizetype>(kLongestMatch + chunkSize_), Qt::Uninitialized);
    } else {
      chunk = std::move(spare_.back());
      spare_.pop_back();
    }
    const std::int64_t got = read_(reinterpret_cast<char *>(chunk.data()), chunkSize_);
    chunk.size = static_cast<size_t>(got);
    over_ = got == 0;
  }

  // Takes back a chunk once its candidates are handed on, to read another one into its room.
  void giveBack(ScannedChunk &&chunk) {
    chunk.matches.clear();
    chunk.text.clear();
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(chunk));
  }

private:
  const StreamRead &read_;
  const std::int64_t chunkSize_;
  std::mutex mutex_;
  std::condition_variable turnCame_;
  size_t turn_ = 0;
  bool over_ = false;
  std::vector<ScannedChunk> spare_;
};

// The search over a stream, each chunk searched on its own, on several threads, and joined to
// the search over the chunks before it on the caller's, in order. The chunk's search may begin
// out of step with the whole search, but only where matches overlap (01 00 01 00 …): once both
// go through the same match, they go on alike. So the search of the whole carries on from the
// bytes left over from the chunk before, into the chunk, until it reaches a match that the
// chunk's search went through, and takes the chunk's findings from there. Most chunks join at
// their first match; one that never does is searched through once more on the caller's thread.
template <typename Sink>
void VisitStream(const StreamRead &read, const std::function<void()> &rewind,
                 std::int64_t chunkSize, Sink sink) {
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
  buffer = QByteArray();

  // Second pass: the search.
  rewind();
  ChunkReader reader(read, chunkSize);
  unsigned char carried[kLongestMatch]; // the bytes from where the whole search stands on
  size_t carriedSize = 0;
  bool ended = false;
  const unsigned threads = chunkSize >= kThreadedChunk
                               ? std::clamp(std::thread::hardware_concurrency(), 1u, kStreamThreads)
                               : 1;
  // How many chunks there are is known when the stream ends: the loop has no end of its own and
  // is stopped then.
  ForEachInOrder<ScannedChunk>(
      std::numeric_limits<size_t>::max(),
      [&](size_t i) {
        ScannedChunk chunk;
        reader.read(i, chunk);
        if (chunk.size == 0)
          return chunk;
        chunk.stop = ScanSpan(
            chunk.data(), chunk.size, 0, false,
            [&](QByteArrayView cut, bool ascii) {
              ChunkMatch &match = chunk.matches.back();
              match.length = static_cast<std::uint16_t>(cut.size());
              match.candidate = true;
              match.ascii = ascii;
              if constexpr (Sink::kMakesText)
                sink.format(cut, chunk.text);
            },
            [&chunk](size_t k) {
              chunk.matches.push_back({k, chunk.text.size(), 0, false, false});
              return true;
            });
        return chunk;
      },
      [&](size_t, ScannedChunk &chunk) {
        ended = chunk.size == 0;
        // The carried bytes go right before the chunk's, in the room left there.
        unsigned char *const joined = chunk.data() - carriedSize;
        std::memcpy(joined, carried, carriedSize);
        const size_t n = carriedSize + chunk.size;
        size_t first = 0; // the first of the chunk's matches not behind the whole search
        bool inStep = false;
        size_t pos = ScanSpan(
            joined, n, 0, ended, [&](QByteArrayView cut, bool ascii) { sink.oneCut(cut, ascii); },
            [&](size_t k) {
              if (k < carriedSize)
                return true;
              const std::vector<ChunkMatch> &matches = chunk.matches;
              while (first < matches.size() && matches[first].tag < k - carriedSize)
                ++first;
              inStep = first < matches.size() && matches[first].tag == k - carriedSize;
              return !inStep;
            });
        if (inStep) {
          sink.chunkFrom(chunk, first);
          pos = carriedSize + chunk.stop;
        }
        carriedSize = n - pos;
        std::memmove(carried, joined + pos, carriedSize);
        reader.giveBack(std::move(chunk));
      },
      [&ended] { return ended; }, threads, 2 * threads);
}

} // namespace

std::optional<QByteArrayView> CandidateCutAt(QByteArrayView bytes, qsizetype offset) {
  const auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
  const size_t n = static_cast<size_t>(bytes.size());
  if (offset < 3 || static_cast<size_t>(offset) > n)
    return std::nullopt;
  const size_t k = static_cast<size_t>(offset) - 3; // where the match must stand
  const auto pairAt = [d](size_t at) { return d[at] == 0x01 && d[at + 1] == 0x00; };
  if (!pairAt(k))
    return std::nullopt;
  // Matches do not overlap: one two bytes earlier (01 00 01, its length byte this match's 01)
  // takes this one's first byte, if the search found it; which depends on the one before it in
  // turn. The first of such a chain is found, the second not, and so on.
  size_t before = 0;
  for (size_t at = k; at >= 2 && pairAt(at - 2); at -= 2)
    ++before;
  if (before % 2 != 0)
    return std::nullopt;
  const size_t length = d[k + 2];
  if (length < 2)
    return std::nullopt;
  const size_t start = k + 3;
  const size_t end = start + std::min(length, n - start);
  for (size_t q = start; q < end; ++q)
    if (d[q] <= 0x01 || (kAnchor[d[q]] && FragmentAround(d, start, end, q)))
      return std::nullopt;
  return QByteArrayView(bytes.data() + start, static_cast<qsizetype>(end - start));
}

QStringList ScanBytes(QByteArrayView bytes) {
  QStringList list;
  if (HasSignature(bytes))
    list.reserve(bytes.size() / 80); // about one candidate per 80 bytes of a class file
  Decoder decode(list);
  VisitBytes(bytes, decode);
  return list;
}

void VisitCandidateCuts(QByteArrayView bytes,
                        const std::function<void(QByteArrayView cut)> &visit) {
  VisitBytes(bytes, [&visit](QByteArrayView cut, bool) { visit(cut); });
}

QStringList ScanStream(const StreamRead &read, const std::function<void()> &rewind,
                       std::int64_t chunkSize) {
  QStringList list;
  Decoder decode{list};
  VisitStream(read, rewind, chunkSize, VisitCuts<Decoder>{decode});
  return list;
}

QString CandidateCuts::text(qsizetype i) const {
  char16_t units[255]; // a cut is at most 255 bytes
  const qsizetype count = DecodeUtf8To(units, bytes(i));
  return QString(reinterpret_cast<const QChar *>(units), count);
}

CandidateCuts ScanClassFileCuts(ClassFile *file) {
  CandidateCuts result;
  if (!file)
    return result;
  if (file->size() <= kWholeScanLimit) {
    result.storage_ = ReadAll(*file);
    // The cuts point into the file's bytes, which the result keeps.
    const char *base = result.storage_.constData();
    VisitBytes(result.storage_, [&](QByteArrayView cut, bool) {
      result.cuts_.push_back({cut.data() - base, cut.size()});
    });
    return result;
  }
  // A streamed file's chunks do not stay: the cuts are copied, end to end.
  const auto copy = [&](QByteArrayView cut, bool) {
    result.cuts_.push_back({result.storage_.size(), cut.size()});
    result.storage_.append(cut);
  };
  VisitStream([file](char *to, std::int64_t n) { return file->readFull(to, n); },
              [file] { file->rewind(); }, kScanChunk, VisitCuts<decltype(copy)>{copy});
  return result;
}

void WriteClassFileCandidates(ClassFile *file, const CandidateFormat &format,
                              const TextWrite &write) {
  if (!file)
    return;
  if (file->size() > kWholeScanLimit) {
    WriteStreamCandidates([file](char *to, std::int64_t n) { return file->readFull(to, n); },
                          [file] { file->rewind(); }, format, write);
    return;
  }
  std::string text;
  VisitBytes(ReadAll(*file), [&](QByteArrayView cut, bool) { format(cut, text); });
  if (!text.empty())
    write(text);
}

void WriteStreamCandidates(const StreamRead &read, const std::function<void()> &rewind,
                           const CandidateFormat &format, const TextWrite &write,
                           std::int64_t chunkSize) {
  VisitStream(read, rewind, chunkSize, WriteText{format, write});
}

} // namespace brenvik
