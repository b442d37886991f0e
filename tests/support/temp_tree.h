// A throw-away folder tree for tests, with helpers to write files and folders into it.
#pragma once

#include "platform/files.h"

#include <QByteArray>
#include <QTemporaryDir>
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

// Bytes from a string of hex pairs, blanks ignored: Hex("CA FE") == "\xCA\xFE".
QByteArray Hex(std::string_view pairs);

// The file's whole content.
QByteArray ReadFile(const NativePath &path);

} // namespace brenvik::test
