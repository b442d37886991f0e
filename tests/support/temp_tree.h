// A throw-away folder tree for tests, with helpers to write files and folders into it.
#pragma once

#include "platform/files.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

namespace brenvik::test {

class TempTree {
public:
  TempTree();
  // The tree's root, without a trailing "/".
  NativePath root() const;
  // root() + "/" + relative.
  NativePath path(const NativePath &relative) const;
  // Writes `bytes` to `relative`, creating the folders on the way; returns the full path.
  NativePath write(const NativePath &relative, const QByteArray &bytes) const;
  // Creates the folder `relative` and its parents; returns the full path.
  NativePath mkdir(const NativePath &relative) const;

private:
  QTemporaryDir dir_;
};

// The error of a path that goes on below a file ("note.txt/below"): Windows does not tell it
// from a missing one.
#ifdef _WIN32
inline constexpr int kUnderAFile = ENOENT;
#else
inline constexpr int kUnderAFile = ENOTDIR;
#endif

// Bytes from a string of hex pairs, blanks ignored: Hex("CA FE") == "\xCA\xFE".
QByteArray Hex(std::string_view pairs);

// The file's whole content.
QByteArray ReadFile(const NativePath &path);

// True when the tests run under Wine, which differs from Windows in a few things a test meets: it
// does not let a file that is open be replaced, whatever sharing its opener allowed.
bool UnderWine();

// Sets the size of the existing file at `path`; what it grows by costs no disk (a sparse file,
// which Windows must be told of first). False on failure.
bool Resize(const NativePath &path, std::int64_t size);

} // namespace brenvik::test

namespace brenvik::test {

// While alive, file access is checked as an unprivileged user, so that permission bits hold
// even when the tests run as root (as CI does). Only the effective user changes, so the group
// bits of root's files apply too. Folders the user must reach need their x bits.
class Unprivileged {
public:
  Unprivileged();
  ~Unprivileged();
  Unprivileged(const Unprivileged &) = delete;
  Unprivileged &operator=(const Unprivileged &) = delete;

private:
  bool switched_ = false;
};

} // namespace brenvik::test

namespace brenvik::test {

// While alive, the existing file at `path` cannot be opened to read. On POSIX its permission
// bits are closed (for good) and access is checked as an unprivileged user; on Windows this
// process holds it open without sharing, as another program may.
class Unreadable {
public:
  explicit Unreadable(const NativePath &path);
  ~Unreadable();
  Unreadable(const Unreadable &) = delete;
  Unreadable &operator=(const Unreadable &) = delete;

  // The system's reason for refusing to open such a file, in the core's words for it.
  static QString Reason();

private:
  std::optional<Unprivileged> user_;
  std::intptr_t held_ = -1; // Windows: the handle that holds the file
};

} // namespace brenvik::test
