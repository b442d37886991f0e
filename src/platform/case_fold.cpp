// Case folding with a fast path for ASCII.
#include "platform/case_fold.h"

namespace brenvik {

QString CaseFolded(const QString &text) {
  const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
  const qsizetype size = text.size();
  qsizetype first = -1; // the first capital letter
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = units[i];
    if (c >= 0x80)
      return text.toCaseFolded(); // beyond ASCII, a sign such as KELVIN SIGN folds to "k"
    if (first < 0 && c >= u'A' && c <= u'Z')
      first = i;
  }
  if (first < 0)
    return text;
  QString folded = text;
  char16_t *out = reinterpret_cast<char16_t *>(folded.data());
  for (qsizetype i = first; i < size; ++i)
    if (out[i] >= u'A' && out[i] <= u'Z')
      out[i] = static_cast<char16_t>(out[i] + (u'a' - u'A'));
  return folded;
}

} // namespace brenvik
