// Fuzzes the language pack: every row written must read back under its section with its value.
#include "langpack/langpack.h"
#include "platform/utf8.h"
#include "support/ini_reader.h"

#include <algorithm>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString Text(FuzzedDataProvider &input) {
  // A small alphabet makes case-only differences, separators and line breaks common.
  static const char *const pieces[] = {"a",  "A",  "b",  "B", "=", "[", "]",        ";", " ",
                                       "\r", "\n", "中", "é", "É", "ß", "\xC3\x9F", "x"};
  QByteArray bytes;
  const int count = input.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i)
    bytes +=
        input.ConsumeBool()
            ? QByteArray(pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)])
            : QByteArray::fromStdString(input.ConsumeBytesAsString(1));
  return brenvik::DecodeUtf8(bytes);
}

bool SameIgnoringCase(const QString &a, const QString &b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

struct ModelSection {
  QString name;
  QList<std::pair<QString, QString>> entries;
};

bool Breaks(const QString &s) { return s.contains(u'\r') || s.contains(u'\n'); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider input(data, size);
  brenvik::TextTable rows;
  while (input.remaining_bytes() > 0 && rows.size() < 64)
    rows.append({QString::number(rows.size() + 1), Text(input), Text(input), Text(input)});

  // The pack as it should be, built the slow and obvious way.
  QList<ModelSection> model;
  qsizetype expectedLeftOut = 0;
  for (const brenvik::TTextRow &row : rows) {
    if (Breaks(row.ClassFileName) || Breaks(row.TextOne) || Breaks(row.TextTwo) ||
        row.TextOne.startsWith(u'[') || row.TextOne.startsWith(u';')) {
      ++expectedLeftOut;
      continue;
    }
    auto section = std::find_if(model.begin(), model.end(), [&](const ModelSection &s) {
      return SameIgnoringCase(s.name, row.ClassFileName);
    });
    if (section == model.end())
      section = model.insert(model.end(), {row.ClassFileName, {}});
    auto entry = std::find_if(section->entries.begin(), section->entries.end(), [&](const auto &e) {
      return SameIgnoringCase(e.first, row.TextOne);
    });
    if (entry == section->entries.end())
      section->entries.append({row.TextOne, row.TextTwo});
    else
      entry->second = row.TextTwo;
  }
  QString expected;
  for (const ModelSection &section : model) {
    expected += u'[' + section.name + QStringLiteral("]\r\n");
    for (const auto &[key, value] : section.entries)
      expected += key + u'=' + value + QStringLiteral("\r\n");
  }

  qsizetype leftOut = -1;
  const QByteArray pack = brenvik::FormatLanguagePack(rows, &leftOut);
  if (pack != expected.toUtf8() || leftOut != expectedLeftOut)
    std::abort();

  // Read back, every written key (one without "=", which a reader splits at) gives its value
  // under its section, unless an earlier line of that section holding "=" in its key shadows it.
  const auto read = brenvik::test::ReadIni(pack);
  if (!read || read->size() != model.size())
    std::abort(); // a line that is neither a section nor an entry: the file is corrupt
  for (qsizetype s = 0; s < model.size(); ++s) {
    const brenvik::test::IniSection &section = (*read)[s];
    if (section.name != model[s].name || section.entries.size() != model[s].entries.size())
      std::abort();
    for (qsizetype e = 0; e < model[s].entries.size(); ++e) {
      const auto &[key, value] = model[s].entries[e];
      if (key.contains(u'='))
        continue;
      for (qsizetype r = 0; r < section.entries.size(); ++r) {
        const auto &[readKey, readValue] = section.entries[r];
        if (!SameIgnoringCase(readKey, key))
          continue;
        if (model[s].entries[r].first.contains(u'='))
          break; // shadowed
        if (r != e || readKey != key || readValue != value)
          std::abort();
        break;
      }
    }
  }
  return 0;
}
