// The pieces that the commands of brenvik-cli share.
#include "cli/command_line.h"

#include "langpack/langpack.h"
#include "model/texts.h"

namespace brenvik::cli {

void PrintLine(std::FILE *stream, const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  std::fwrite(utf8.constData(), 1, utf8.size(), stream);
  std::fputc('\n', stream);
}

int Refuse(const QString &notice) {
  PrintLine(stderr, notice);
  return kRefused;
}

int RefuseReplacing(const char *path, const QString &status) {
  PrintLine(stderr, text::OverwriteQuestion());
  PrintLine(stderr, QStringLiteral("(pass --overwrite to replace ") + QString::fromUtf8(path) +
                        QStringLiteral(")"));
  return status.isEmpty() ? kRefused : Refuse(status);
}

int SavePackRows(const TextTable &rows, const char *path, bool overwrite) {
  const SaveResult saved =
      SaveLanguagePack(NativePath(path), rows, [overwrite] { return overwrite; });
  if (saved.outcome == SaveOutcome::Declined)
    return RefuseReplacing(path, saved.status);
  PrintLine(stderr, saved.status);
  if (saved.leftOut > 0)
    PrintLine(stderr, text::LeftOutOfPack(saved.leftOut));
  return kDone;
}

} // namespace brenvik::cli
