// Reading language packs: decoding, line rules and the writer's merge rules.
#include "langpack/pack_reader.h"

#include "langpack/pack_merge.h"
#include "platform/error.h"
#include "platform/utf8.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace brenvik {
namespace {

// GB18030 to UTF-16 through the C library's converter; an ill-formed or cut-off sequence gives
// one U+FFFD per byte it cannot use, and decoding goes on after it.
QString DecodeGb18030(QByteArrayView bytes) {
  QString out;
  const iconv_t cd = ::iconv_open("UTF-16LE", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : bytes) // no converter at all: ASCII survives, the rest is marked
      out += static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(QChar::ReplacementCharacter);
    return out;
  }
  // GB18030 takes at most four bytes per character, which UTF-16 holds in two units.
  out.resize(bytes.size() + 2);
  char *in = const_cast<char *>(bytes.data());
  size_t inLeft = static_cast<size_t>(bytes.size());
  char *outStart = reinterpret_cast<char *>(out.data());
  char *outPtr = outStart;
  size_t outLeft = static_cast<size_t>(out.size()) * 2;
  while (inLeft > 0) {
    if (::iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
      break;
    if (errno == E2BIG)
      break; // cannot happen with the room reserved above
    // EILSEQ or EINVAL (cut off at the end): mark one byte and go on after it.
    const char16_t replacement = QChar::ReplacementCharacter;
    std::memcpy(outPtr, &replacement, 2);
    outPtr += 2;
    outLeft -= 2;
    ++in;
    --inLeft;
  }
  ::iconv_close(cd);
  out.resize((outPtr - outStart) / 2);
  return out;
}

struct Section {
  QString name;
  QList<PackEntry> entries;
};

bool IsBlank(QStringView line) {
  for (QChar c : line)
    if (c != u' ' && c != u'\t')
      return false;
  return true;
}

} // namespace

LanguagePackContents ParseLanguagePack(const QByteArray &bytes) {
  LanguagePackContents result;
  QString text;
  const QByteArrayView bom("\xEF\xBB\xBF");
  if (bytes.startsWith(bom)) {
    text = DecodeUtf8(QByteArrayView(bytes).sliced(bom.size()));
  } else if (IsWellFormedUtf8(bytes)) {
    text = DecodeUtf8(bytes);
  } else {
    text = DecodeGb18030(bytes);
    result.encoding = PackEncoding::Gb18030;
  }

  std::vector<Section> sections; // numbered as `merge` numbers them
  PackMerge merge;
  Section *current = nullptr;
  qsizetype currentNumber = 0;
  qsizetype lineNumber = 0;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = text.indexOf(u'\n', start);
    const qsizetype next = end < 0 ? text.size() : end + 1;
    if (end < 0)
      end = text.size();
    QStringView line = QStringView(text).mid(start, end - start);
    start = next;
    ++lineNumber;
    if (line.endsWith(u'\r'))
      line.chop(1);
    if (IsBlank(line) || line.startsWith(u';'))
      continue;
    if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = line.mid(1, line.size() - 2).toString();
      const PackMerge::Place section = merge.section(name);
      if (section.added)
        sections.push_back({name, {}});
      current = &sections[static_cast<size_t>(section.at)];
      currentNumber = section.at;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
      ++result.skippedLines;
      result.skippedLineNumbers.append(lineNumber);
      continue;
    }
    if (!current) {
      ++result.linesBeforeFirstSection;
      result.skippedLineNumbers.append(lineNumber);
      continue;
    }
    const QString key = line.left(equals).toString();
    const QString value = line.mid(equals + 1).toString();
    const PackMerge::Place entry = merge.key(currentNumber, key);
    if (entry.added)
      current->entries.append({current->name, key, value});
    else
      current->entries[entry.at].value = value;
  }
  for (Section &section : sections)
    result.entries.append(std::move(section.entries));
  return result;
}

LanguagePackContents ReadLanguagePack(const NativePath &path) {
  RequireFile(path);
  return ParseLanguagePack(ReadWholeFile(path));
}

} // namespace brenvik
