// Jar (zip) archives opened and checked by libzip: the "<jar>!/<entry>" path form and entries.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brenvik {

// What joins a jar's path and an entry name: "mods/x.jar!/net/example/Foo.class".
inline constexpr char kEntrySeparator[] = "!/";

// Beyond either limit an entry is taken for a zip bomb, not a class file: its inflated size, and
// its inflated size over its stored size.
inline constexpr std::int64_t kMaxEntrySize = std::int64_t{1} << 30;
inline constexpr std::int64_t kMaxInflationRatio = 1000;

// A path taken apart into the jar and the entry it names.
struct EntryPath {
  NativePath archive;
  NativePath entry;
};

// `path` split at the first "!/" whose left part is an existing regular file (a link counts by
// its target), or nothing when there is no such part. Looks at the file system only, not into
// the jar.
std::optional<EntryPath> SplitEntryPath(const NativePath &path);

// The names of the jar's file entries (raw bytes; folder entries left out), each name once, in
// archive order. Throws Error naming the jar when it is no readable zip archive, and naming the
// entry when a name is absolute or has a ".." part: such a jar is refused as a whole.
FileList ArchiveEntryNames(const NativePath &archive);

// The inflated size declared for the file entry that `path` names (see SplitEntryPath), or -1
// when it names none. Throws as ArchiveEntryNames.
std::int64_t EntryDeclaredSize(const NativePath &path);

struct JarFile;

// One entry of a jar opened for reading, inflated or as stored. A jar is opened once and shared
// by all readers on all threads, and stays open for the next readers; a jar that changed on
// disk since is opened afresh.
class EntryReader {
public:
  // The entry that `path` names (see SplitEntryPath), to be read inflated, or null when `path`
  // names no entry of a jar. Throws Error naming the jar and the entry for a missing entry or a
  // declared size beyond kMaxEntrySize or kMaxInflationRatio, and as ArchiveEntryNames for the
  // jar.
  static std::unique_ptr<EntryReader> Open(const NativePath &path);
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
  // size is stopped there. Any failure (also one libzip cannot open, e.g. an encrypted entry)
  // throws Error naming the jar and the entry.
  std::int64_t readFull(char *buffer, std::int64_t capacity);

  // True when both entries are stored alike (method, sizes, CRC-32) with identical stored
  // bytes, so that their contents are equal without inflating. False settles nothing; it is
  // also the answer once `stopRequested` says true (asked before each block).
  static bool SameStoredBytes(const EntryReader &a, const EntryReader &b,
                              const std::function<bool()> &stopRequested = {});

private:
  friend class JarHandles;
  struct State;
  static std::unique_ptr<EntryReader> OpenIn(std::shared_ptr<const JarFile> jar, NativePath entry);
  EntryReader(const State &same, bool stored); // the entry of an open reader, reopened
  explicit EntryReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The jars one run reads, each looked up on disk at its first use only, so that the entries of a
// few jars are found without a look at the file system each. The handles name the jars as they
// were when first used: keep an object for one run only (as FolderHandles).
class JarHandles {
public:
  JarHandles();
  ~JarHandles();
  JarHandles(const JarHandles &) = delete;
  JarHandles &operator=(const JarHandles &) = delete;

  // As EntryDeclaredSize.
  std::int64_t declaredSize(const NativePath &path);
  // As EntryReader::Open.
  std::unique_ptr<EntryReader> open(const NativePath &path);

  struct Held;

private:
  std::vector<Held> held_;
};

} // namespace brenvik
