// The least a comparison of two builds costs through Win32's file calls: each folder listed,
// each class file opened, read whole and closed, one after another. A yardstick for the
// Windows build under Wine, where every open and close is a round trip to Wine's server.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Totals {
  long long files = 0;
  long long bytes = 0;
};

bool EndsWithClass(const std::wstring &name) {
  static const std::wstring suffix = L".class";
  return name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ReadTree(const std::wstring &folder, std::vector<char> &buffer, Totals &totals) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..")
      continue;
    const std::wstring path = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ReadTree(path, buffer, totals);
      continue;
    }
    if (!EndsWithClass(name))
      continue;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      continue;
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
           got > 0)
      totals.bytes += got;
    CloseHandle(file);
    ++totals.files;
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

} // namespace

// Usage: read_floor.exe FOLDER...  Prints how many class files and bytes it read.
int wmain(int argc, wchar_t **argv) {
  std::vector<char> buffer(1 << 20);
  Totals totals;
  for (int i = 1; i < argc; ++i)
    ReadTree(argv[i], buffer, totals);
  std::printf("%lld class files, %lld bytes\n", totals.files, totals.bytes);
  return totals.files > 0 ? 0 : 1;
}
