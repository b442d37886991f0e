// Jars of our own reading: the handle on an open jar, and its entries read (each from the one
// open file with pread, on any thread) through the decoders.
#include "jar/jar.h"

#include "jar/decoders.h"
#include "jar/jar_file.h"
#include "platform/thread_own.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace brenvik {

Jar::Jar() = default;
Jar::~Jar() = default;
Jar::Jar(const Jar &) = default;
Jar &Jar::operator=(const Jar &) = default;
Jar::Jar(std::shared_ptr<const JarFile> file) : file_(std::move(file)) {}

Jar Jar::Open(const NativePath &path) { return Jar(GetArchive(path)); }

Jar Jar::FromBytes(const NativePath &path, QByteArray bytes) {
  auto archive = std::make_shared<JarFile>();
  archive->path = path;
  archive->bytes.memory = std::move(bytes);
  archive->bytes.size = static_cast<std::uint64_t>(archive->bytes.memory.size());
  ReadDirectory(*archive);
  return Jar(archive);
}

Jar Jar::OpenNested(qsizetype i) const {
  const std::unique_ptr<EntryReader> entry = open(i);
  QByteArray bytes =
      ReadToEnd(entry->size(), [&entry](char *to, std::int64_t capacity, std::int64_t) {
        return entry->readFull(to, capacity);
      });
  NativePath nested = file_->path;
  nested.append(kEntrySeparator).append(file_->name(i));
  return FromBytes(nested, std::move(bytes));
}

const NativePath &Jar::path() const { return file_->path; }

qsizetype Jar::size() const { return file_->size(); }

QByteArrayView Jar::name(qsizetype i) const { return file_->name(i); }

qsizetype Jar::find(QByteArrayView name) const { return file_->find(name); }

bool Jar::isLink(qsizetype i) const { return file_->kind[static_cast<size_t>(i)] & JarFile::kLink; }

bool Jar::isRepeated(qsizetype i) const {
  return file_->kind[static_cast<size_t>(i)] & JarFile::kRepeated;
}

struct EntryReader::State {
  // Held for as long as the reader is: `record` belongs to it.
  std::shared_ptr<const JarFile> archive;
  qsizetype place = 0;
  const EntryRecord *record = nullptr;
  bool stored = false;
  std::int64_t size = 0;
  std::int64_t done = 0;
  bool ended = false; // read to its end and checked

  // Once reading has begun: the stored bytes not read yet, and the CRC-32 of what was inflated.
  bool begun = false;
  StoredInput input;
  std::uint32_t crc = 0;
  std::unique_ptr<EntryDecoder> decoder;

  State() = default;
  State(const State &) = delete;
  State &operator=(const State &) = delete;

  // Looks the entry up and checks its declared sizes; nothing is read before the first read,
  // since a comparison settles most pairs from the sizes alone.
  void open(bool asStored);
  // Checks what reading needs and finds the stored bytes behind the local header.
  void begin();
  // True when the entry is inflated whole (see kWholeEntry).
  bool inflatesWhole() const {
    return !stored && record->method == kDeflated && record->storedSize <= kWholeEntry &&
           size <= kWholeInflated;
  }
  // Inflates the whole entry into `to` (room for size bytes) at once; true when it gives the
  // declared size and CRC-32, else false with nothing read (zlib then tells what is wrong).
  bool readWhole(char *to);
  // The checks at the end of the inflated bytes.
  void finish();
  void reset() {
    done = 0;
    ended = false;
    begun = false;
    crc = 0;
    decoder.reset();
  }
  [[noreturn]] void fail(ErrorCase reason) const {
    FailEntry(archive->path, archive->name(place).toByteArray(), reason);
  }
};

void EntryReader::State::open(bool asStored) {
  record = &archive->records[static_cast<size_t>(place)];
  // An entry kept as is reads as stored just as inflated, its checksum checked all the same.
  stored = asStored && record->method != kStored;
  // The declared sizes settle most bombs before a byte is inflated; readFull stops the rest.
  if (record->size > static_cast<std::uint64_t>(kMaxEntrySize))
    fail({ErrorKind::EntryOverLimit,
          {QString::number(record->size), QString::number(kMaxEntrySize)}});
  if (record->storedSize < static_cast<std::uint64_t>(kMaxEntrySize) &&
      record->size > record->storedSize * kMaxInflationRatio)
    fail({ErrorKind::EntryOverRatio, {QString::number(kMaxInflationRatio)}});
  // Stored bytes that the jar cannot hold: nothing is allocated for what they would inflate to.
  const std::uint64_t jarSize = archive->bytes.size;
  if (record->offset > jarSize || record->storedSize > jarSize - record->offset)
    fail(Inconsistent());
  size = static_cast<std::int64_t>(
      std::min<std::uint64_t>(stored ? record->storedSize : record->size, INT64_MAX));
}

void EntryReader::State::begin() {
  if (!stored) {
    if (record->flags & kEncrypted)
      fail({ErrorKind::EntryEncrypted, {}});
    if (record->method != kStored && record->method != kDeflated && record->method != kBzip2)
      fail({ErrorKind::MethodNotSupported, {}});
    if (record->method == kStored && record->storedSize != record->size)
      fail(Inconsistent());
  }
  // The local header's own name and extra field lengths tell where the stored bytes begin; its
  // other fields repeat the central directory's, which rules.
  constexpr std::uint64_t kLocalHeader = 30;
  char header[kLocalHeader];
  const JarBytes &bytes = archive->bytes;
  const std::int64_t got = bytes.readAt(header, kLocalHeader, record->offset);
  if (got < 0)
    fail(ReadFailed(errno));
  if (got != static_cast<std::int64_t>(kLocalHeader))
    fail(Inconsistent());
  input.archive = archive.get();
  input.place = place;
  input.at = record->offset + kLocalHeader + Le16(header + 26) + Le16(header + 28);
  if (input.at > bytes.size || record->storedSize > bytes.size - input.at)
    fail(Inconsistent());
  input.left = record->storedSize;
  begun = true;
}

bool EntryReader::State::readWhole(char *to) {
  std::vector<char> &whole = ThreadOwn<std::vector<char>, struct WholeEntry>();
  if (whole.size() < record->storedSize)
    whole.resize(static_cast<size_t>(record->storedSize));
  const std::uint64_t from = input.at;
  input.read(whole.data(), record->storedSize);
  if (!InflateWhole(whole.data(), record->storedSize, to, size, record->crc)) {
    // Damaged: zlib reads it again a block at a time and tells how, as it would have read it
    // in blocks to begin with (the two libraries find some faults in another order).
    input.at = from;
    input.left = record->storedSize;
    return false;
  }
  return true;
}

void EntryReader::State::finish() {
  if (!stored && crc != record->crc)
    fail({ErrorKind::CrcMismatch, {}});
  if (done < size)
    fail({ErrorKind::EntryEndsEarly, {QString::number(size)}});
  ended = true;
  decoder.reset();
}

std::unique_ptr<EntryReader> Jar::open(qsizetype i) const {
  auto state = std::make_unique<EntryReader::State>();
  state->archive = file_;
  state->place = i;
  state->open(false);
  return std::unique_ptr<EntryReader>(new EntryReader(std::move(state)));
}

EntryReader::EntryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

EntryReader::EntryReader(const State &same, bool stored) : state_(std::make_unique<State>()) {
  state_->archive = same.archive;
  state_->place = same.place;
  state_->open(stored);
}

EntryReader::~EntryReader() = default;

std::int64_t EntryReader::size() const { return state_->size; }

std::uint32_t EntryReader::crc() const { return state_->record->crc; }

void EntryReader::rewind() { state_->reset(); }

std::int64_t EntryReader::readFull(char *buffer, std::int64_t capacity) {
  State &s = *state_;
  if (s.ended || capacity <= 0)
    return 0;
  if (!s.begun) {
    s.begin();
    // A class file is usually asked for whole: inflated in one go, without a stream's state.
    if (s.inflatesWhole() && capacity >= s.size && s.readWhole(buffer)) {
      s.crc = s.record->crc;
      s.done = s.size;
      s.finish();
      return s.size;
    }
    std::unique_ptr<char[]> whole;
    if (s.inflatesWhole() && capacity < s.size) {
      whole = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(s.size));
      if (!s.readWhole(whole.get()))
        whole.reset();
    }
    if (whole)
      s.decoder = HeldBytes(std::move(whole), s.size);
    else if (s.stored || s.record->method == kStored)
      s.decoder = StoredBytes();
    else if (s.record->method == kDeflated)
      s.decoder = DeflateBlocks(s.input);
    else
      s.decoder = Bzip2Blocks();
  }
  std::int64_t got = 0;
  while (got < capacity) {
    // Never more than one byte past the declared end: enough to see that the entry goes on.
    const std::int64_t want = std::min(capacity - got, s.size + 1 - s.done);
    const std::int64_t n = s.decoder->decode(s.input, buffer + got, want);
    if (n == 0) {
      s.finish();
      break;
    }
    if (!s.stored)
      s.crc = Crc32(s.crc, buffer + got, n);
    got += n;
    s.done += n;
    if (s.done > s.size)
      s.fail({ErrorKind::EntryInflatesPastSize, {QString::number(s.size)}});
  }
  return got;
}

void EntryReader::checkToEnd() {
  if (state_->ended)
    return;
  // Room for the whole rest, up to a limit, lets a small entry be read in one go.
  const std::int64_t chunk =
      std::clamp<std::int64_t>(state_->size - state_->done + 1, 1, kWholeEntry);
  std::vector<char> &scratch = ThreadOwn<std::vector<char>, struct SkippedBytes>();
  if (scratch.size() < static_cast<size_t>(chunk))
    scratch.resize(static_cast<size_t>(chunk));
  while (readFull(scratch.data(), chunk) == chunk) {
  }
}

bool EntryReader::StoredAlike(const EntryReader &a, const EntryReader &b) {
  const EntryRecord &ra = *a.state_->record;
  const EntryRecord &rb = *b.state_->record;
  return !(ra.flags & kEncrypted) && !(rb.flags & kEncrypted) && ra.method == rb.method &&
         ra.storedSize == rb.storedSize && ra.size == rb.size;
}

std::unique_ptr<EntryReader> EntryReader::openStored() const {
  return std::unique_ptr<EntryReader>(new EntryReader(*state_, true));
}

} // namespace brenvik
