// Reading a folder's entries, one folder at a time, as the listing of a build walks a tree.
#pragma once

#include "platform/files.h"

#include <memory>

namespace brenvik {

// One entry of a folder, as the system delivers it.
struct FolderEntry {
  NativePath name;                                 // the entry's own name
  FileStatus::Kind kind = FileStatus::Kind::Other; // links followed; Other: nothing to list
  // Left out of every listing, with all below it: on Windows the hidden or system attribute,
  // elsewhere a name that begins with ".".
  bool hidden = false;
};

// An open folder whose entries are read in the order the system delivers them ("." and ".."
// never come). Sub-folders are opened through their parent, so that no path grows too long to
// open on any system.
class FolderReader {
public:
  // Opens `path` (empty: the current folder); see isOpen.
  explicit FolderReader(const NativePath &path);
  // Opens the sub-folder `name` of `parent`, whose full path is `path`.
  FolderReader(const FolderReader &parent, const NativePath &name, const NativePath &path);
  ~FolderReader();
  FolderReader(const FolderReader &) = delete;
  FolderReader &operator=(const FolderReader &) = delete;

  // False when the folder could not be opened; error() then tells why.
  bool isOpen() const;
  // The errno of the failure that ended the reading early (opening or reading), else 0.
  int error() const;
  // The folder's identity (device and node of its FileStatus), so that a walk that meets a
  // folder it is inside already (a link cycle) can tell.
  const FileStatus &identity() const;

  // The next entry, or false at the end of the folder (or at a failure: see error()).
  bool next(FolderEntry &entry);

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace brenvik
