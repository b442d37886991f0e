// Mod identity: each loader's metadata file read as the loader reads it, tolerant of what mods
// ship, and the file name when nothing else names the mod.
#include "mods/mod_identity.h"

#include "jar/jar.h"
#include "mods/toml_reader.h"
#include "platform/utf8.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace brenvik {
namespace {

// A metadata file is a few kilobytes; one far larger is no metadata of a loader.
constexpr std::int64_t kMaxMetadataSize = std::int64_t{4} << 20;

struct Entry {
  bool found = false;
  QByteArray bytes;
};

Entry ReadEntry(const Jar &jar, QByteArrayView name) {
  const qsizetype i = jar.find(name);
  if (i < 0 || jar.isLink(i))
    return {};
  const std::unique_ptr<EntryReader> reader = jar.open(i);
  Entry entry{true, {}};
  const std::int64_t size = std::min(reader->size(), kMaxMetadataSize);
  entry.bytes.resize(size);
  entry.bytes.resize(reader->readFull(entry.bytes.data(), size));
  return entry;
}

// The lines of a manifest, which may end in "\r\n", "\n" or "\r" (the text after the last
// break is a line too, perhaps empty).
QStringList ManifestLines(const QString &text) {
  QStringList lines;
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n' && text[i] != u'\r')
      continue;
    lines.append(text.mid(from, i - from));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    from = i + 1;
  }
  lines.append(text.mid(from));
  return lines;
}

// The Implementation-Version of the manifest's main section, or empty.
QString ManifestVersion(const Jar &jar) {
  const Entry manifest = ReadEntry(jar, "META-INF/MANIFEST.MF");
  if (!manifest.found)
    return {};
  const QStringList lines = ManifestLines(QString::fromUtf8(manifest.bytes));
  // A line that begins with a blank goes on with the one before (lines are cut at 72 bytes).
  QStringList headers;
  for (const QString &line : lines) {
    if (line.isEmpty())
      break; // the main section ends here
    if (line.startsWith(u' ') && !headers.isEmpty())
      headers.last() += line.mid(1);
    else
      headers.append(line);
  }
  for (const QString &header : headers) {
    const qsizetype colon = header.indexOf(u':');
    if (colon > 0 &&
        header.left(colon).compare(u"Implementation-Version", Qt::CaseInsensitive) == 0)
      return header.mid(colon + 1).trimmed();
  }
  return {};
}

QString Text(const QJsonValue &value) { return value.isString() ? value.toString() : QString(); }

// The mod ids of one source; empty when the file is there but names none, with `problem` set
// when it cannot be read.
using SourceReader = QList<ModId> (*)(const QByteArray &bytes, std::optional<ErrorCase> *problem);

std::optional<QJsonValue> ParseJson(const QByteArray &bytes, std::optional<ErrorCase> *problem) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(LenientJson(bytes), &error);
  if (error.error != QJsonParseError::NoError) {
    // Qt's own text, in the language of the translation a window has installed.
    *problem = ErrorCase{ErrorKind::MetadataJsonError,
                         {error.errorString(), QString::number(error.offset)}};
    return std::nullopt;
  }
  return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QList<ModId> FabricMods(const QByteArray &bytes, std::optional<ErrorCase> *problem) {
  const std::optional<QJsonValue> root = ParseJson(bytes, problem);
  if (!root)
    return {};
  const QJsonObject object = root->toObject();
  return {{Text(object[u"id"]), Text(object[u"name"]), Text(object[u"version"])}};
}

QList<ModId> QuiltMods(const QByteArray &bytes, std::optional<ErrorCase> *problem) {
  const std::optional<QJsonValue> root = ParseJson(bytes, problem);
  if (!root)
    return {};
  const QJsonObject loader = root->toObject()[u"quilt_loader"].toObject();
  return {{Text(loader[u"id"]), Text(loader[u"metadata"].toObject()[u"name"]),
           Text(loader[u"version"])}};
}

QList<ModId> McmodMods(const QByteArray &bytes, std::optional<ErrorCase> *problem) {
  const std::optional<QJsonValue> root = ParseJson(bytes, problem);
  if (!root)
    return {};
  // Version 1 is a bare array; version 2 an object whose modList holds it.
  const QJsonArray list =
      root->isArray() ? root->toArray() : root->toObject()[u"modList"].toArray();
  QList<ModId> mods;
  for (const QJsonValue &mod : list) {
    const QJsonObject object = mod.toObject();
    mods.append({Text(object[u"modid"]), Text(object[u"name"]), Text(object[u"version"])});
  }
  return mods;
}

QList<ModId> TomlMods(const QByteArray &bytes, std::optional<ErrorCase> *problem) {
  ErrorCase error;
  const std::optional<QCborMap> root = ReadToml(bytes, &error);
  if (!root) {
    *problem = std::move(error);
    return {};
  }
  QList<ModId> mods;
  for (const QCborValue &mod : root->value(QStringLiteral("mods")).toArray()) {
    const QCborMap table = mod.toMap();
    mods.append({table.value(QStringLiteral("modId")).toString(),
                 table.value(QStringLiteral("displayName")).toString(),
                 table.value(QStringLiteral("version")).toString()});
  }
  return mods;
}

struct Source {
  ModSource source;
  const char *file;
  SourceReader read;
};

constexpr Source kSources[] = {
    {ModSource::Fabric, "fabric.mod.json", FabricMods},
    {ModSource::Quilt, "quilt.mod.json", QuiltMods},
    {ModSource::Forge, "META-INF/mods.toml", TomlMods},
    {ModSource::NeoForge, "META-INF/neoforge.mods.toml", TomlMods},
    {ModSource::LegacyForge, "mcmod.info", McmodMods},
};

// True for a name that a file can have in a folder as it is: not empty, no "." or ".." and no
// separator or control character, so that "<name>.ini" stays in the folder it is written to.
bool IsPlainFileName(const QString &name) {
  if (name.isEmpty() || name == u"." || name == u"..")
    return false;
  for (const QChar c : name)
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u':')
      return false;
  return true;
}

} // namespace

const char *ModSourceName(ModSource source) {
  switch (source) {
  case ModSource::Fabric:
    return "fabric";
  case ModSource::Quilt:
    return "quilt";
  case ModSource::Forge:
    return "forge";
  case ModSource::NeoForge:
    return "neoforge";
  case ModSource::LegacyForge:
    return "forge-legacy";
  case ModSource::FileName:
    break;
  }
  return "";
}

JarMods ReadJarMods(const Jar &jar) {
  JarMods result;
  const ModId byName = ModFromFileName(DecodeUtf8(FileNamePart(jar.path())));
  for (const Source &source : kSources) {
    const Entry entry = ReadEntry(jar, source.file);
    if (!entry.found)
      continue;
    std::optional<ErrorCase> problem;
    QList<ModId> mods = source.read(entry.bytes, &problem);
    // A mod without an id cannot be matched to its pack: the source says nothing usable. Nor
    // can one whose id is no plain file name: its pack would be written elsewhere.
    QString unusable;
    mods.removeIf([&unusable](const ModId &mod) {
      if (IsPlainFileName(mod.id))
        return false;
      if (!mod.id.isEmpty())
        unusable = mod.id;
      return true;
    });
    if (mods.isEmpty()) {
      if (!problem)
        problem = unusable.isEmpty() ? ErrorCase{ErrorKind::MetadataNoModId, {}}
                                     : ErrorCase{ErrorKind::MetadataIdNotFileName, {unusable}};
      result.problems.append(Error(ErrorKind::MetadataPassedOver,
                                   {DisplayPath(jar.path()), QString::fromLatin1(source.file)},
                                   std::move(*problem)));
      continue;
    }
    for (ModId &mod : mods) {
      if (mod.version == u"${file.jarVersion}") {
        mod.version = ManifestVersion(jar);
        if (mod.version.isEmpty())
          mod.version = byName.version;
      }
    }
    result.source = source.source;
    result.mods = std::move(mods);
    return result;
  }
  result.mods = {byName};
  return result;
}

ModId ModFromFileName(const QString &fileName) {
  // Walked by hand, as jars are read on worker threads (platform/thread_own.h says why). The
  // rule was first written as regular expressions ("\\.(jar|zip)$" and
  // "[-_+ ](?=(v|mc)?\\d+(\\.|$))", letter case ignored), which matched nothing in ill-formed
  // UTF-16: such a name stays whole. As in those, the end may be before a final "\n".
  if (!fileName.isValidUtf16())
    return {fileName, QString(), QString()};
  const auto ascii = [](QChar c) { return c.unicode() < 0x80 ? char(c.unicode() | 0x20) : '\0'; };
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  QString stem = fileName;
  const qsizetype lineBreak = stem.endsWith(u'\n') ? 1 : 0;
  const auto spells = [&](qsizetype at, const char *word) {
    for (; *word; ++at, ++word)
      if (at >= stem.size() || ascii(stem[at]) != *word)
        return false;
    return true;
  };
  if (const qsizetype dot = stem.size() - lineBreak - 4;
      dot >= 0 && stem[dot] == u'.' && (spells(dot + 1, "jar") || spells(dot + 1, "zip")))
    stem.remove(dot, 4);
  const auto atEnd = [&stem](qsizetype i) {
    return i == stem.size() || (i == stem.size() - 1 && stem[i] == u'\n');
  };
  // Where a version part begins after stem[at]: a number, perhaps after "v" or "mc", then a "."
  // or the end. Neither prefix begins with a digit, so at most one of the three ways fits.
  const auto versionAfter = [&](qsizetype at) {
    qsizetype i = at + 1;
    if (spells(i, "v"))
      ++i;
    else if (spells(i, "mc"))
      i += 2;
    const qsizetype digits = i;
    while (i < stem.size() && isDigit(stem[i]))
      ++i;
    return i > digits && (atEnd(i) || stem[i] == u'.');
  };
  for (qsizetype at = 0; at < stem.size(); ++at) {
    if (!QStringView(u"-_+ ").contains(stem[at]) || !versionAfter(at))
      continue;
    if (at == 0)
      break; // a name that begins with its version part keeps it
    return {stem.left(at), QString(), stem.mid(at + 1)};
  }
  return {stem, QString(), QString()};
}

QByteArray LenientJson(QByteArrayView text) {
  if (text.startsWith("\xEF\xBB\xBF"))
    text = text.sliced(3);
  QByteArray out;
  out.reserve(text.size());
  // Where a comma was written that a closing bracket may yet make a trailing one.
  qsizetype pendingComma = -1;
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\' && i + 1 < text.size()) {
        out += c;
        out += text[++i];
      } else if (c == '"') {
        inString = false;
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else {
        out += c;
      }
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n')
        ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const qsizetype end = QByteArrayView(text).indexOf("*/", i + 2);
      i = end < 0 ? text.size() : end + 1;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      out += c;
      continue;
    }
    if ((c == '}' || c == ']') && pendingComma >= 0)
      out[pendingComma] = ' ';
    pendingComma = c == ',' ? out.size() : -1;
    inString = c == '"';
    out += c;
  }
  return out;
}

} // namespace brenvik
