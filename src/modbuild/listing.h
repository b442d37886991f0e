// Class-file listing of a folder tree or a jar, in the order that pairs two builds file for file.
#pragma once

#include "platform/files.h"
#include "platform/large_array.h"

#include <functional>
#include <vector>

namespace brenvik {

// The pattern of every listing the tool makes.
inline constexpr char kClassPattern[] = "*.class";

// Lists every file below the folder of `maskPath` (the part up to and including its last "/")
// whose name matches the pattern after that "/" (`*` and `?` wildcards, letter case ignored).
// Order: a folder's own files first, then each sub-folder's whole listing, depth first; the
// entries of each folder sorted by their upper-cased UTF-16 code units.
// Skipped without a message: hidden entries (on Windows the hidden or system attribute,
// elsewhere a name beginning with ".") and everything below them, entries that are neither
// regular files nor folders (after following links), folders that cannot be read (which
// ListFolderClasses can report), and a folder already on the current path (a link cycle).
// `attributes` is accepted for the shape of the call; only 0 (plain files) is meaningful here.
FileList FindFilesRecursive(const NativePath &maskPath, int attributes = 0);

// A folder of a build that could not be read, or not to its end: its class files (and those
// below it) are missing from the listing.
struct UnreadableFolder {
  NativePath path;
  int error = 0; // errno
  bool operator==(const UnreadableFolder &) const = default;
};

// The class files of the build folder `folder`, appended to `out` as FindFilesRecursive lists
// them, but for the jars nested in it: a file named *.jar directly in its META-INF/jars or
// META-INF/jarjar is taken for a folder of its own name and handed to `nested` at its place in
// the order (which appends the nested build's files to `out` itself). The folders that could
// not be read (`folder` itself included) are appended to `unreadable`, when given.
void ListFolderClasses(const NativePath &folder, FileList &out,
                       const std::function<void(const NativePath &jar)> &nested,
                       std::vector<UnreadableFolder> *unreadable = nullptr);

class Jar;

// True for the entry names (as a jar unpacks them) that are nested builds: *.jar directly in
// META-INF/jars or META-INF/jarjar, not hidden.
bool IsNestedJar(QByteArrayView entry);

// One item of a jar's listing: a class entry, or a nested jar (see IsNestedJar) whose own
// listing goes in its place.
struct JarListItem {
  qsizetype entry; // the place among the jar's entries (see Jar::name)
  bool nested;
};

// The class entries and nested jars of `jar`, in the order and with the skips of its unpacked
// tree: what ListFolderClasses gives for the folder it unpacks to. Symbolic links are left out;
// `links`, when given, gets the class entries among them.
LargeVector<JarListItem> ListJarClasses(const Jar &jar, std::vector<qsizetype> *links = nullptr);

// True when `name` matches the wildcard `pattern`, letter case aside.
bool MatchesPattern(const QString &name, const QString &pattern);

// The NTFS order of two names: their upper-cased UTF-16 code units, compared ascending.
bool NameLess(const QString &a, const QString &b);

} // namespace brenvik
