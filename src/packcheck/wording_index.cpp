// The near-wording search: length bounds, unit and pair counts, and a bit-parallel edit distance.
#include "packcheck/wording_index.h"
#include "platform/thread_own.h"

#include <algorithm>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brenvik {
namespace {

WordingIndex::Counts CountUnits(QStringView text) {
  WordingIndex::Counts counts{};
  for (const QChar c : text) {
    std::uint8_t &count = counts[c.unicode() & 63];
    if (count < 255)
      ++count;
  }
  return counts;
}

// The text's pairs of neighbouring units counted in 64 classes, each count stopping at 255.
WordingIndex::Counts CountPairs(QStringView text) {
  WordingIndex::Counts counts{};
  for (qsizetype i = 1; i < text.size(); ++i) {
    const unsigned pair = text[i - 1].unicode() * 31u + text[i].unicode();
    std::uint8_t &count = counts[(pair ^ (pair >> 6)) & 63];
    if (count < 255)
      ++count;
  }
  return counts;
}

// The fewest edits that can turn a text of counts `a` into one of counts `b`: an edit takes at
// most one unit from one class and adds at most one to another, so both the units that `a` has
// over `b` and those it lacks must be edited away one by one. Capped counts only lower it.
int CountsBound(const WordingIndex::Counts &a, const WordingIndex::Counts &b) {
#if defined(__SSE2__)
  __m128i over = _mm_setzero_si128();
  __m128i under = _mm_setzero_si128();
  for (size_t i = 0; i < a.size(); i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.data() + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b.data() + i));
    over = _mm_add_epi64(over, _mm_sad_epu8(_mm_subs_epu8(x, y), _mm_setzero_si128()));
    under = _mm_add_epi64(under, _mm_sad_epu8(_mm_subs_epu8(y, x), _mm_setzero_si128()));
  }
  const int more = _mm_cvtsi128_si32(over) + _mm_cvtsi128_si32(_mm_srli_si128(over, 8));
  const int fewer = _mm_cvtsi128_si32(under) + _mm_cvtsi128_si32(_mm_srli_si128(under, 8));
#else
  int more = 0;
  int fewer = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    more += a[i] > b[i] ? a[i] - b[i] : 0;
    fewer += b[i] > a[i] ? b[i] - a[i] : 0;
  }
#endif
  return std::max(more, fewer);
}

// The edit distance of `a` and `b` when it is at most `limit`, else limit + 1; the lengths
// differ by at most `limit`. Only the band of cells within `limit` of the diagonal can lie on
// a path that short, so only those are computed.
int BandedDistance(QStringView a, QStringView b, int limit) {
  const int beyond = limit + 1;
  const qsizetype rows = a.size();
  const qsizetype columns = b.size();
  std::vector<int> &row = ThreadOwn<std::vector<int>, struct DistanceRow>();
  row.resize(static_cast<size_t>(columns) + 1);
  for (qsizetype j = 0; j <= columns; ++j)
    row[j] = j <= limit ? static_cast<int>(j) : beyond;
  for (qsizetype i = 1; i <= rows; ++i) {
    const qsizetype from = std::max<qsizetype>(1, i - limit);
    const qsizetype to = std::min<qsizetype>(columns, i + limit);
    int diagonal = row[from - 1];
    int left = from == 1 && i <= limit ? static_cast<int>(i) : beyond;
    row[from - 1] = left;
    int least = left;
    const QChar unit = a[i - 1];
    for (qsizetype j = from; j <= to; ++j) {
      const int above = row[j];
      const int here =
          std::min({above + 1, left + 1, diagonal + (unit == b[j - 1] ? 0 : 1), beyond});
      diagonal = above;
      row[j] = here;
      left = here;
      least = std::min(least, here);
    }
    if (least >= beyond)
      return beyond; // every path through this row costs more already
  }
  return row[columns];
}

// The key as the bit-parallel edit distance (Myers', as Hyyrö states it for whole texts) reads
// it: for each unit, the positions where it stands, so that a column of the distance table is
// worked out at once. `Bits` holds a bit for each unit of the key.
template <typename Bits> class KeyPattern {
public:
  static constexpr qsizetype kMaxLength = sizeof(Bits) * 8;

  explicit KeyPattern(QStringView key) : length_(static_cast<int>(key.size())) {
    for (qsizetype i = 0; i < key.size(); ++i) {
      const char16_t unit = key[i].unicode();
      const Bits bit = Bits{1} << i;
      if (unit < std::size(ascii_)) {
        ascii_[unit] |= bit;
        continue;
      }
      auto found = std::find_if(others_.begin(), others_.end(),
                                [unit](const auto &other) { return other.first == unit; });
      if (found == others_.end())
        others_.emplace_back(unit, bit);
      else
        found->second |= bit;
    }
  }

  // The edit distance of the key and `text` when it is at most `limit`, else limit + 1.
  int distance(QStringView text, int limit) const {
    const Bits last = Bits{1} << (length_ - 1);
    Bits plus = ~Bits{0}; // vertical steps of +1 down the column, and of -1 below
    Bits minus = 0;
    int score = length_; // the column's last cell
    const qsizetype n = text.size();
    for (qsizetype j = 0; j < n; ++j) {
      const Bits equal = positions(text[j].unicode());
      const Bits xv = equal | minus;
      const Bits xh = (((equal & plus) + plus) ^ plus) | equal;
      Bits hplus = minus | ~(xh | plus);
      Bits hminus = plus & xh;
      if (hplus & last)
        ++score;
      else if (hminus & last)
        --score;
      if (score - (n - 1 - j) > limit)
        return limit + 1;       // each column left takes off at most one
      hplus = (hplus << 1) | 1; // the top row counts up: a whole text against nothing
      hminus <<= 1;
      plus = hminus | ~(xv | hplus);
      minus = hplus & xv;
    }
    return std::min(score, limit + 1);
  }

private:
  Bits positions(char16_t unit) const {
    if (unit < std::size(ascii_))
      return ascii_[unit];
    for (const auto &[other, bits] : others_)
      if (other == unit)
        return bits;
    return 0;
  }

  Bits ascii_[128] = {};
  std::vector<std::pair<char16_t, Bits>> others_;
  int length_;
};

__extension__ using Bits128 = unsigned __int128;

// How far a text of length `n` may be from a key of length `m` to be near it: at most a third
// of the longer, and never the whole of the shorter. Negative: never near.
// How many texts on either side of the key's place are tried first.
constexpr std::ptrdiff_t kSeeds = 2;

int NearLimit(qsizetype m, qsizetype n) {
  return static_cast<int>(std::min<qsizetype>(std::max(m, n) / 3, std::min(m, n) - 1));
}

} // namespace

WordingIndex::WordingIndex(std::vector<QString> folded) : texts_(std::move(folded)) {
  order_.resize(texts_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  std::stable_sort(order_.begin(), order_.end(), [this](std::uint32_t x, std::uint32_t y) {
    return texts_[x].size() < texts_[y].size();
  });
  lengths_.reserve(order_.size());
  place_.resize(texts_.size());
  counts_.reserve(texts_.size());
  for (size_t at = 0; at < order_.size(); ++at) {
    const QString &text = texts_[order_[at]];
    lengths_.push_back(text.size());
    counts_.push_back(CountUnits(text));
    pairs_.push_back(CountPairs(text));
    place_[order_[at]] = static_cast<std::uint32_t>(at);
  }
  reversed_.reserve(texts_.size());
  for (const QString &text : texts_) {
    QString reversed(text.size(), Qt::Uninitialized);
    std::reverse_copy(text.begin(), text.end(), reversed.begin());
    reversed_.push_back(std::move(reversed));
  }
  byStart_ = order_;
  std::sort(byStart_.begin(), byStart_.end(),
            [this](std::uint32_t x, std::uint32_t y) { return texts_[x] < texts_[y]; });
  byEnd_ = order_;
  std::sort(byEnd_.begin(), byEnd_.end(),
            [this](std::uint32_t x, std::uint32_t y) { return reversed_[x] < reversed_[y]; });
}

std::optional<NearMatch> WordingIndex::nearest(QStringView key) const {
  const qsizetype m = key.size();
  if (m < 2 || texts_.empty())
    return std::nullopt; // a limit of at least 1 needs two units on both sides
  const Counts keyCounts = CountUnits(key);
  const Counts keyPairs = CountPairs(key);
  // Most keys fit one machine word; longer ones two, and the rare longer still take the band.
  std::optional<KeyPattern<std::uint64_t>> shortPattern;
  std::optional<KeyPattern<Bits128>> pattern;
  if (m <= KeyPattern<std::uint64_t>::kMaxLength)
    shortPattern.emplace(key);
  else if (m <= KeyPattern<Bits128>::kMaxLength)
    pattern.emplace(key);
  std::optional<NearMatch> best;
  // Tries text `t`, `delta` units longer or shorter than the key, under `limit`.
  const auto consider = [&](std::uint32_t at, qsizetype delta, int limit) {
    const std::uint32_t t = order_[at];
    int bound = limit;
    if (best) // an equal distance wins only for a text before the best one
      bound = std::min(bound, best->distance - (t > best->candidate ? 1 : 0));
    // An edit breaks at most two pairs of neighbouring units and makes at most two.
    if (bound < delta || CountsBound(keyCounts, counts_[at]) > bound ||
        CountsBound(keyPairs, pairs_[at]) > 2 * bound)
      return;
    const QString &text = texts_[t];
    if (delta == 0 && key == text)
      return;
    const int distance = shortPattern ? shortPattern->distance(text, bound)
                         : pattern    ? pattern->distance(text, bound)
                                      : BandedDistance(key, text, bound);
    if (distance <= bound)
      best = NearMatch{distance, t};
  };
  // A new wording mostly keeps the start or the end of the old one: the texts beside the key in
  // the order of starts and in that of ends give a close match early, and a close match rules
  // out the most texts below.
  const auto seeds = [&](const std::vector<std::uint32_t> &sorted, QStringView probe, bool ends) {
    const auto less = [&](std::uint32_t t, QStringView x) {
      return ends ? reversed_[t] < x : QStringView(texts_[t]) < x;
    };
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), probe, less);
    for (auto it = at - std::min<std::ptrdiff_t>(at - sorted.begin(), kSeeds);
         it != sorted.end() && it < at + kSeeds; ++it) {
      const qsizetype n = texts_[*it].size();
      consider(place_[*it], std::abs(n - m), NearLimit(m, n));
    }
  };
  seeds(byStart_, key, false);
  QString reversedKey(key.size(), Qt::Uninitialized);
  std::reverse_copy(key.begin(), key.end(), reversedKey.begin());
  seeds(byEnd_, reversedKey, true);
  // Lengths nearest the key's first: a text `delta` longer or shorter is at least `delta` edits
  // away, so once `delta` passes the best distance found, no text further out can win. No text
  // more than half the key's length longer or a third shorter is near at all.
  const qsizetype reach = m / 2 + 1;
  for (qsizetype delta = 0; delta <= reach && (!best || delta <= best->distance); ++delta) {
    for (int side = 0; side < (delta == 0 ? 1 : 2); ++side) {
      const qsizetype n = side == 0 ? m - delta : m + delta;
      const int limit = NearLimit(m, n);
      if (limit < delta)
        continue;
      const auto first = std::lower_bound(lengths_.begin(), lengths_.end(), n);
      for (auto at = first; at != lengths_.end() && *at == n; ++at)
        consider(static_cast<std::uint32_t>(at - lengths_.begin()), delta, limit);
    }
  }
  return best;
}

} // namespace brenvik
