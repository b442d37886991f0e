// The PO writer against gettext's own library: for texts short enough that gettext would not
// wrap them, the two write the same bytes.
#include "exchange/exchange.h"
#include "exchange/generated_entries.h"

#include <gettext-po.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace brenvik {
namespace {

void Ignore(int, po_message_t, const char *, size_t, size_t, int, const char *) {}
void Ignore2(int, po_message_t, const char *, size_t, size_t, int, const char *, po_message_t,
             const char *, size_t, size_t, int, const char *) {}

// The entries as libgettextpo writes them, after the same header.
QByteArray GettextPo(const QList<PackEntry> &entries, const QByteArray &header) {
  const po_file_t file = po_file_create();
  const po_message_iterator_t iterator = po_message_iterator(file, nullptr);
  const auto add = [&](const char *context, const QByteArray &id, const QByteArray &str) {
    const po_message_t message = po_message_create();
    po_message_set_msgctxt(message, context);
    po_message_set_msgid(message, id.constData());
    po_message_set_msgstr(message, str.constData());
    po_message_insert(iterator, message);
    return message;
  };
  add(nullptr, "", header);
  QList<po_message_t> messages;
  for (const PackEntry &entry : entries)
    messages.append(
        add(entry.section.toUtf8().constData(), entry.key.toUtf8(), entry.value.toUtf8()));
  po_message_iterator_free(iterator);
  const int fd = ::memfd_create("po", MFD_CLOEXEC);
  const po_xerror_handler handler = {Ignore, Ignore2};
  po_file_write(file, ("/proc/self/fd/" + QByteArray::number(fd)).constData(), &handler);
  for (const po_message_t message : messages)
    po_message_set_msgctxt(message, nullptr); // the library would keep it when freeing the file
  po_file_free(file);
  QByteArray bytes(::lseek(fd, 0, SEEK_END), Qt::Uninitialized);
  const bool read = ::pread(fd, bytes.data(), bytes.size(), 0) == bytes.size();
  ::close(fd);
  return read ? bytes : QByteArray();
}

TEST(PoWriter, WritesWhatGettextWrites) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 random(seed);
    QList<PackEntry> entries;
    for (int i = 0; i < 20; ++i) // three pieces at most: no line that gettext would wrap
      entries.append({QStringLiteral("A%1.class").arg(i % 3), test::GeneratedText(random, 3, {}),
                      test::GeneratedText(random, 3, {})});
    const QByteArray ours = FormatExchange(entries, ExchangeFormat::Po);
    const QByteArray header = ours.sliced(0, ours.indexOf("\n\n") + 1);
    // The header as one text, for the library to write its way.
    QByteArray headerText;
    for (const QByteArray &line : header.split('\n'))
      if (line.startsWith('"'))
        headerText += line.sliced(1, line.size() - 2).replace("\\n", "\n");
    ASSERT_EQ(ours, GettextPo(entries, headerText)) << "seed " << seed;
  }
}

} // namespace
} // namespace brenvik
