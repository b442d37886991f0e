// Jar (zip) archives: the central directory read and checked once, and entries read inflated.
#pragma once

#include "platform/files.h"

#include <QByteArrayView>
#include <cstdint>
#include <memory>

namespace brenvik {

// What joins a jar's path and an entry name: "mods/x.jar!/net/example/Foo.class".
inline constexpr char kEntrySeparator[] = "!/";

// Beyond either limit an entry is taken for a zip bomb, not a class file: its inflated size, and
// its inflated size over its stored size.
inline constexpr std::int64_t kMaxEntrySize = std::int64_t{1} << 30;
inline constexpr std::int64_t kMaxInflationRatio = 1000;

// `name` as unpacking writes it: without empty or "." parts ("./a//b" is "a/b"), a final "/"
// (a folder) kept.
NativePath CleanEntryName(const NativePath &name);

struct JarFile;
class EntryReader;

// An open jar: its central directory read and checked once, its file shared by every reader on
// every thread. A cheap handle: copies share the one open jar, which stays open while any copy
// or reader holds it.
class Jar {
public:
  // Opens the regular file at `path` as a jar, or finds it open already as it is now on disk
  // (a jar rewritten since is opened afresh). Throws OpenError when the file cannot be opened,
  // Error naming the jar when it is no readable zip archive, and naming the entry when a name
  // is absolute or has a ".." part: such a jar is refused as a whole.
  static Jar Open(const NativePath &path);

  // Entry `i` of this jar opened as a jar of its own, read into memory (the limits of an entry
  // apply to it, and to its entries as to any). Its path is "<this jar>!/<entry>". Throws as
  // open() and as EntryReader::readFull for the entry, and as Open for the jar it holds.
  Jar OpenNested(qsizetype i) const;

  // The jar whose bytes are `bytes`, named `path` in messages. Throws as Open for the jar.
  static Jar FromBytes(const NativePath &path, QByteArray bytes);

  Jar();
  ~Jar();
  Jar(const Jar &);
  Jar &operator=(const Jar &);

  // The path the jar was opened from; for messages.
  const NativePath &path() const;

  // The number of file entries (folder entries left out; a name given twice counts once).
  qsizetype size() const;
  // The name of file entry `i` (0 <= i < size()), in archive order, as unpacking writes it:
  // "\" as the separator it is in names written on MS-DOS, no empty or "." parts, cut at a zero
  // byte. Raw bytes otherwise. Valid while the jar is held.
  QByteArrayView name(qsizetype i) const;
  // The file entry that unpacks to `name`, or -1.
  qsizetype find(QByteArrayView name) const;
  // True when entry `i` is a Unix symbolic link (its bytes are the path it points to).
  bool isLink(qsizetype i) const;
  // True when the jar holds entry `i`'s name more than once. As unpacking overwrites each copy
  // with the next, the entry is the last copy.
  bool isRepeated(qsizetype i) const;
  // Entry `i`, to be read inflated. Throws Error naming the jar and the entry for a declared
  // size beyond kMaxEntrySize or kMaxInflationRatio, or stored bytes past the jar's end.
  std::unique_ptr<EntryReader> open(qsizetype i) const;

private:
  explicit Jar(std::shared_ptr<const JarFile> file);
  std::shared_ptr<const JarFile> file_;
};

// One entry of a jar opened for reading, inflated or as stored. Readers on several threads
// may read entries of the same jar at once; one reader serves one thread at a time.
class EntryReader {
public:
  ~EntryReader();
  EntryReader(const EntryReader &) = delete;
  EntryReader &operator=(const EntryReader &) = delete;

  // The size the jar declares: inflated, or as stored.
  std::int64_t size() const;
  // The CRC-32 of the inflated bytes, as the jar declares it.
  std::uint32_t crc() const;

  // Starts reading again from the first byte.
  void rewind();

  // Reads until `capacity` bytes are in `buffer` or the entry ends; returns the count. Reading
  // to the end checks the declared size and CRC-32; an entry that inflates past its declared
  // size is stopped there. Any failure (also an entry that cannot be inflated: encrypted, or
  // packed by a method other than stored, deflated or bzip2) throws Error naming the jar and
  // the entry.
  std::int64_t readFull(char *buffer, std::int64_t capacity);

  // Reads the rest of the entry and drops it, so that its checksum and size are checked.
  // Throws as readFull.
  void checkToEnd();

  // True when both entries are stored alike (method, sizes, no encryption), so that equal
  // stored bytes mean equal contents without inflating (and, with differing declared CRC-32
  // values, a damaged entry).
  static bool StoredAlike(const EntryReader &a, const EntryReader &b);

  // The same entry opened afresh, to be read as stored (not inflated); its size() is the
  // stored size.
  std::unique_ptr<EntryReader> openStored() const;

private:
  friend class Jar;
  struct State;
  EntryReader(const State &same, bool stored); // the entry of an open reader, reopened
  explicit EntryReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

} // namespace brenvik
