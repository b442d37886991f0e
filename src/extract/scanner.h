// The class-file string scanner: the short UTF-8 constants of a file, in file order.
#pragma once

#include "modbuild/build.h"

#include <QByteArrayView>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brenvik {

// The candidate list of a file's bytes: empty without the bytes CA FE BA BE somewhere; else,
// for every non-overlapping match of 01 00 L (the search resuming right after L), the next L
// bytes (fewer at the end of the data) decoded as UTF-8, unless L < 2 or the bytes hold one of
// the excluded sequences. Duplicates are kept, in file order.
QStringList ScanBytes(QByteArrayView bytes);

// The candidates of `bytes`, as ScanBytes finds them, handed to `visit` in file order as views
// into `bytes`, before decoding: a view's data pointer tells where in `bytes` its cut begins.
void VisitCandidateCuts(QByteArrayView bytes, const std::function<void(QByteArrayView cut)> &visit);

// The cut of the candidate that ScanBytes yields beginning at byte `offset` of `bytes`, if it
// yields one there, for bytes that hold the signature CA FE BA BE. For callers that know where a
// text stands, such as a class file's literals: each question looks at the text and the few
// bytes before it, not at the whole file.
std::optional<QByteArrayView> CandidateCutAt(QByteArrayView bytes, qsizetype offset);

// Files up to this size are read whole and scanned in memory; larger ones are streamed in
// chunks of kScanChunk bytes, which stay in the processor's cache while they are searched.
inline constexpr std::int64_t kWholeScanLimit = 8 * 1024 * 1024;
inline constexpr std::int64_t kScanChunk = 2 * 1024 * 1024;

// ScanBytes over data that `read` delivers in pieces of at most `chunkSize` bytes (0 at the
// end); `rewind` starts the data over, since the signature must be found before the search.
// Holds no more than about `chunkSize` bytes of the data at once.
QStringList ScanStream(const std::function<std::int64_t(char *, std::int64_t)> &read,
                       const std::function<void()> &rewind, std::int64_t chunkSize = kScanChunk);

// The candidates of a file as the bytes of their cuts, before decoding: what a caller needs that
// compares candidates of two files (equal bytes decode to equal strings) and decodes only the
// ones that differ. Holds the file's bytes, or for a streamed file a copy of the cuts.
class CandidateCuts {
public:
  qsizetype size() const { return static_cast<qsizetype>(cuts_.size()); }
  QByteArrayView bytes(qsizetype i) const {
    return QByteArrayView(storage_.constData() + cuts_[i].offset, cuts_[i].length);
  }
  // The candidate string, as ScanBytes gives it.
  QString text(qsizetype i) const;

private:
  friend CandidateCuts ScanClassFileCuts(ClassFile *file);
  struct Cut {
    qsizetype offset;
    qsizetype length;
  };
  QByteArray storage_;
  std::vector<Cut> cuts_;
};

// The candidates of ScanBytes over the whole content of `file` (none without a file), as cuts.
// A large file is streamed, so memory stays bounded whatever its size. Throws as
// ClassFile::read.
CandidateCuts ScanClassFileCuts(ClassFile *file);

// The candidates of ScanClassFileCuts, handed to `visit` as the bytes of each cut, before
// decoding (decoded, each gives the candidate's string): for callers that write candidates
// out as UTF-8 and need no string of their own.
void VisitClassFileCandidates(ClassFile *file,
                              const std::function<void(QByteArrayView cut)> &visit);

} // namespace brenvik
