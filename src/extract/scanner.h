// The class-file string scanner: the short UTF-8 constants of a file, in file order.
#pragma once

#include "modbuild/build.h"

#include <QByteArrayView>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
// chunks of kScanChunk bytes, searched on several threads at once, each chunk in the
// processor's cache while it is searched.
inline constexpr std::int64_t kWholeScanLimit = 8 * 1024 * 1024;
inline constexpr std::int64_t kScanChunk = 512 * 1024;

// Reads up to n bytes of a stream into `to`, and gives the count (0 at the end).
using StreamRead = std::function<std::int64_t(char *to, std::int64_t n)>;

// ScanBytes over data that `read` delivers in pieces of at most `chunkSize` bytes; `rewind`
// starts the data over, since the signature must be found before the search. Holds no more than
// nine chunks of the data at once, which are searched on up to four threads when they are of 64
// KiB or more; `read` is called on any of them, but never on two at once.
QStringList ScanStream(const StreamRead &read, const std::function<void()> &rewind,
                       std::int64_t chunkSize = kScanChunk);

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

// Appends the text of one candidate to `out`, given the bytes of its cut before decoding.
using CandidateFormat = std::function<void(QByteArrayView cut, std::string &out)>;
// Takes the texts of candidates, in file order.
using TextWrite = std::function<void(std::string_view text)>;

// The candidates of ScanClassFileCuts made into text by `format` and handed to `write` in file
// order, the texts of many candidates at once: for callers that write every candidate out and
// need no string of their own. For a large file `format` is called on several threads at once,
// never two calls with the same string; `write` is called on the caller's. Throws as
// ClassFile::read, and what `format` or `write` throw.
void WriteClassFileCandidates(ClassFile *file, const CandidateFormat &format,
                              const TextWrite &write);

// The same over a stream, read as ScanStream reads it.
void WriteStreamCandidates(const StreamRead &read, const std::function<void()> &rewind,
                           const CandidateFormat &format, const TextWrite &write,
                           std::int64_t chunkSize = kScanChunk);

} // namespace brenvik
