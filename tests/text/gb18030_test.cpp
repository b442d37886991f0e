// The GB18030 decoder against the C library's converter, over every two- and four-byte code.
#include "text/gb18030.h"

#include <QList>
#include <gtest/gtest.h>
#include <iconv.h>

namespace brenvik {
namespace {

// The reference: glibc's converter, one code at a time (slow, and obviously right). Nothing when
// it refuses the bytes.
class Reference {
public:
  Reference() : cd_(::iconv_open("UTF-32LE", "GB18030")) {}
  ~Reference() { ::iconv_close(cd_); }
  bool ready() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  char32_t decode(const unsigned char *code, size_t length) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char *in = reinterpret_cast<char *>(const_cast<unsigned char *>(code));
    size_t inLeft = length;
    char32_t out[2] = {};
    char *outPtr = reinterpret_cast<char *>(out);
    size_t outLeft = sizeof out;
    if (::iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        outLeft != sizeof out - sizeof(char32_t))
      return 0;
    return out[0];
  }

private:
  iconv_t cd_;
};

// The decoder's character for the code, or 0 when it is no character (or not all of the code).
char32_t Ours(const unsigned char *code, qsizetype length) {
  const Gb18030Character c =
      DecodeGb18030Character(QByteArrayView(reinterpret_cast<const char *>(code), length));
  return c.length == length ? c.character : 0;
}

TEST(Gb18030, EveryTwoByteCodeAsTheCLibraryDecodesIt) {
  Reference reference;
  ASSERT_TRUE(reference.ready());
  qsizetype characters = 0;
  for (int lead = 0x80; lead <= 0xFF; ++lead)
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      if (trail >= 0x30 && trail <= 0x39)
        continue; // the second byte of a four-byte code
      const unsigned char code[2] = {static_cast<unsigned char>(lead),
                                     static_cast<unsigned char>(trail)};
      const char32_t expected = lead == 0x80 || lead == 0xFF ? 0 : reference.decode(code, 2);
      ASSERT_EQ(Ours(code, 2), expected) << std::hex << lead << " " << trail;
      characters += expected != 0;
    }
  EXPECT_EQ(characters, 126 * 190); // every code of the two-byte area names a character
}

TEST(Gb18030, EveryFourByteCodeAsTheCLibraryDecodesIt) {
  Reference reference;
  ASSERT_TRUE(reference.ready());
  qsizetype characters = 0;
  unsigned char code[4];
  for (int b1 = 0x81; b1 <= 0xFE; ++b1)
    for (int b2 = 0x30; b2 <= 0x39; ++b2)
      for (int b3 = 0x81; b3 <= 0xFE; ++b3)
        for (int b4 = 0x30; b4 <= 0x39; ++b4) {
          code[0] = static_cast<unsigned char>(b1);
          code[1] = static_cast<unsigned char>(b2);
          code[2] = static_cast<unsigned char>(b3);
          code[3] = static_cast<unsigned char>(b4);
          const char32_t expected = reference.decode(code, 4);
          ASSERT_EQ(Ours(code, 4), expected)
              << std::hex << b1 << " " << b2 << " " << b3 << " " << b4;
          characters += expected != 0;
        }
  // The BMP characters without a two-byte code, and all of the supplementary planes.
  EXPECT_GT(characters, 0x100000 + 39000);
}

TEST(Gb18030, EachByteThatBeginsNoCharacterIsReplaced) {
  struct Case {
    const char *name;
    QByteArray bytes;
    QString text;
    qsizetype faults;
  } cases[] = {
      {"ascii and a two-byte code", "a\xCA\xAF", u"a石"_qs, 0},
      {"a four-byte code of a plane", "\x95\x32\x82\x36", QString::fromUcs4(U"\U00020000", 1), 0},
      {"80 and FF", "\x80x\xFF", u"\uFFFDx\uFFFD"_qs, 2},
      {"a lead byte cut off", "\xCA", u"\uFFFD"_qs, 1},
      {"a four-byte code cut off", "\x81\x30\x81", u"\uFFFD0\uFFFD"_qs, 2},
      {"an unassigned four-byte code", "\x84\x31\xA5\x30", u"\uFFFD1\uFFFD0"_qs, 2},
      {"a lead byte before a line end", "\xCA\r\n", u"\uFFFD\r\n"_qs, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QString out = QStringLiteral(">");
    EXPECT_EQ(AppendGb18030(out, c.bytes), c.faults);
    EXPECT_EQ(out, u">"_qs + c.text);
    EXPECT_EQ(CountGb18030Faults(c.bytes), c.faults);
  }
}

} // namespace
} // namespace brenvik
