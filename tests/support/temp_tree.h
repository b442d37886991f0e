// A throw-away folder tree for tests, with helpers to write files and folders into it.
#pragma once

#include "platform/files.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cerrno>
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
