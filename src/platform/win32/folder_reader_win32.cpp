// Folder reading over the Win32 directory search.
#include "platform/folder_reader.h"

#include "platform/win32/wide_path.h"

#include <cerrno>
#include <windows.h>

namespace brenvik {

// One directory search, from its opening in start() to its last entry in next(). Opening the
// search already fetches an entry, so `pending` keeps it for next() to hand out first. next()
// returns false both at the end and on a failure; only `error`, 0 unless something failed, tells
// them apart.
struct FolderReader::State {
  HANDLE search = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW found{};
  bool pending = false; // `found` holds an entry not yet handed out
  bool open = false;
  int error = 0;
  FileStatus identity;

  void start(const NativePath &path) {
    if (StatPath(path, identity) != 0) {
      error = errno;
      return;
    }
    if (!identity.isFolder()) {
      error = ENOTDIR;
      return;
    }
    std::wstring pattern = win32::WidePath(path);
    // A path that already ends in a separator gets no second one: "D:\" becomes "D:\*", "D:\jars"
    // becomes "D:\jars\*".
    if (!pattern.empty() && pattern.back() != L'\\')
      pattern += L'\\';
    pattern += L'*';
    search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD failure = GetLastError();
      // Such a folder counts as open with `search` still invalid, so next() returns false at once
      // and error() stays 0.
      open = failure == ERROR_FILE_NOT_FOUND; // an empty drive root has not even "." and ".."
      if (!open)
        error = win32::ErrnoFromWin32(failure);
      return;
    }
    open = pending = true;
  }
};

FolderReader::FolderReader(const NativePath &path) : state_(std::make_unique<State>()) {
  state_->start(path);
}

FolderReader::FolderReader(const FolderReader &, const NativePath &, const NativePath &path)
    : state_(std::make_unique<State>()) {
  // The whole path reaches any depth here, through its "\\?\" form.
  state_->start(path);
}

FolderReader::~FolderReader() {
  // Only a search left before its end is still open here, as next() closes a finished one itself.
  if (state_->search != INVALID_HANDLE_VALUE)
    FindClose(state_->search);
}

bool FolderReader::isOpen() const { return state_->open; }

int FolderReader::error() const { return state_->error; }

const FileStatus &FolderReader::identity() const { return state_->identity; }

bool FolderReader::next(FolderEntry &entry) {
  State &s = *state_;
  while (s.search != INVALID_HANDLE_VALUE) {
    // While an entry is pending, the search must not advance, or `found` would be overwritten and
    // that entry lost.
    if (!s.pending && !FindNextFileW(s.search, &s.found)) {
      const DWORD failure = GetLastError();
      if (failure != ERROR_NO_MORE_FILES)
        s.error = win32::ErrnoFromWin32(failure);
      FindClose(s.search);
      // Keeps later calls and the destructor off the closed handle.
      s.search = INVALID_HANDLE_VALUE;
      return false;
    }
    // Cleared before the skip below, so that `continue` fetches a new entry instead of meeting "."
    // forever.
    s.pending = false;
    const wchar_t *name = s.found.cFileName;
    // Skips exactly "." and ".."; names such as ".git" or "..a" go through.
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
      continue;
    const DWORD attributes = s.found.dwFileAttributes;
    entry.name = win32::FromWide(name, wcslen(name));
    entry.hidden = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // A link to a folder is a folder here, and is searched as one.
    entry.kind =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileStatus::Kind::Folder : FileStatus::Kind::File;
    return true;
  }
  return false;
}

} // namespace brenvik
