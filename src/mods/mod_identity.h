// Which mods a jar holds: their ids, names and versions from the metadata file of its loader, or
// from the jar's file name when it has none.
#pragma once

#include "platform/error.h"
#include "platform/files.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace brenvik {

class Jar;

// One mod a jar declares.
struct ModId {
  QString id;
  QString name;    // as its metadata names it; empty when it names none
  QString version; // as declared; empty when unknown

  friend bool operator==(const ModId &, const ModId &) = default;
};

// The metadata a jar's mods were read from, in the order they are tried.
enum class ModSource {
  Fabric,      // fabric.mod.json
  Quilt,       // quilt.mod.json
  Forge,       // META-INF/mods.toml
  NeoForge,    // META-INF/neoforge.mods.toml
  LegacyForge, // mcmod.info
  FileName,    // none of them: the jar's file name
};

// The loader's name as the command line shows it: "fabric", "quilt", "forge", "neoforge",
// "forge-legacy", or "" for a jar known only by its file name.
const char *ModSourceName(ModSource source);

struct JarMods {
  ModSource source = ModSource::FileName;
  QList<ModId> mods; // at least one
  // The metadata files passed over, in the order tried: each a MetadataPassedOver of the jar and
  // the file's entry name, for the reason the reader found (a Metadata* or Toml* kind).
  QList<Error> problems;
};

// The mods of `jar`: from the first of its metadata files (in ModSource order) that can be read
// and names at least one mod id that is a plain file name (no separator, "." or ".."; other mods
// of that file are left out), else from its file name. A metadata file is read leniently (a
// byte-order mark, comments and trailing commas in JSON are passed over); one that still cannot
// be read is listed in `problems` and the next source is tried. In mods.toml files a version of
// "${file.jarVersion}" is the manifest's Implementation-Version (the file name's version when the
// manifest has none). Throws Error as the jar's reader does for a metadata entry that cannot be
// read at all (a damaged jar).
JarMods ReadJarMods(const Jar &jar);

// A mod known only by its jar's file name: the name without ".jar" is split before the first
// "-", "_", "+" or blank that a number (perhaps after "v" or "mc") follows, itself followed by a
// "." or the end: "examplemod-1.2.jar" is "examplemod" at version "1.2", "mod_005-2.jar" is
// "mod_005" at "2". A name without such a part is the id, with no version.
ModId ModFromFileName(const QString &fileName);

// JSON text as Qt's reader takes it, from metadata as mods ship it: without a byte-order mark,
// "//" and "/* */" comments or commas before a closing bracket, and with line breaks and tabs
// inside strings escaped. Anything else is left for the reader to judge.
QByteArray LenientJson(QByteArrayView text);

} // namespace brenvik
