// Class-file listing of a folder tree or a jar, in the order that pairs two builds file for file.
#pragma once

#include "platform/files.h"

#include <vector>

namespace brenvik {

// The pattern of every listing the tool makes.
inline constexpr char kClassPattern[] = "*.class";

// Lists every file below the folder of `maskPath` (the part up to and including its last "/")
// whose name matches the pattern after that "/" (`*` and `?` wildcards, letter case ignored).
// Order: a folder's own files first, then each sub-folder's whole listing, depth first; the
// entries of each folder sorted by their upper-cased UTF-16 code units.
// Skipped without a message: names beginning with "." (hidden) and everything below them,
// entries that are neither regular files nor folders (after following links), folders that
// cannot be read, and a folder already on the current path (a link cycle).
// `attributes` is accepted for the shape of the call; only 0 (plain files) is meaningful here.
FileList FindFilesRecursive(const NativePath &maskPath, int attributes = 0);

class Jar;

// The class entries of `jar` as places among its entries (see Jar::name), in the order and with
// the skips of its unpacked tree: what FindFilesRecursive gives for the folder it unpacks to.
std::vector<qsizetype> ListJarClasses(const Jar &jar);

// True when `name` matches the wildcard `pattern`, letter case aside.
bool MatchesPattern(const QString &name, const QString &pattern);

// The NTFS order of two names: their upper-cased UTF-16 code units, compared ascending.
bool NameLess(const QString &a, const QString &b);

} // namespace brenvik
