#!/usr/bin/env python3
"""Writes src/text/gb18030_table.cpp, the mapping tables of the GB18030 decoder, from Python's codec.

Run once when the tables need remaking: python3 tools/make_gb18030_table.py > src/text/gb18030_table.cpp
Python's codec follows the 2000 edition; the decoder follows the 2005 edition as the GNU C
library does, so that packs decode as they did on Linux before: 24 two-byte codes then name
standard characters rather than private-use ones, A8BC names U+1E3F (and 8135F437 U+E7C7), and
the four-byte codes of those standard characters are left unassigned.
"""

# Two-byte code -> code point where the 2005 edition differs from Python's codec.
TWO_BYTE_2005 = {
    0xA6D9: 0xFE10, 0xA6DA: 0xFE12, 0xA6DB: 0xFE11, 0xA6DC: 0xFE13, 0xA6DD: 0xFE14,
    0xA6DE: 0xFE15, 0xA6DF: 0xFE16, 0xA6EC: 0xFE17, 0xA6ED: 0xFE18, 0xA6F3: 0xFE19,
    0xA8BC: 0x1E3F, 0xFE51: 0x20087, 0xFE52: 0x20089, 0xFE53: 0x200CC, 0xFE59: 0x9FB4,
    0xFE61: 0x9FB5, 0xFE66: 0x9FB6, 0xFE67: 0x9FB7, 0xFE6C: 0x215D7, 0xFE6D: 0x9FB8,
    0xFE76: 0x2298F, 0xFE7E: 0x9FB9, 0xFE90: 0x9FBA, 0xFE91: 0x241FE, 0xFEA0: 0x9FBB,
}
FOUR_BYTE_2005 = {0x8135F437: 0xE7C7}  # 1E3F moved to A8BC, its old place takes A8BC's PUA code
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFF))


def four_byte(linear):
    b4 = 0x30 + linear % 10
    linear //= 10
    b3 = 0x81 + linear % 126
    linear //= 126
    b2 = 0x30 + linear % 10
    b1 = 0x81 + linear // 10
    return bytes([b1, b2, b3, b4])


def main():
    supplementary = []
    rows = []
    for lead in range(0x81, 0xFF):
        units = []
        for trail in TRAILS:
            code = lead << 8 | trail
            cp = TWO_BYTE_2005.get(code, ord(bytes([lead, trail]).decode("gb18030")))
            if cp > 0xFFFF:
                supplementary.append((code, cp))
                cp = 0
            units.append(cp)
        rows.append(units)
    two_byte_cps = {cp for row in rows for cp in row} | {cp for _, cp in supplementary}

    # The BMP's four-byte codes, 81308130 up: runs of consecutive code points.
    ranges = []  # (first linear index, first code point or 0 for unassigned)
    linear = 0
    while True:
        seq = four_byte(linear)
        try:
            cp = ord(seq.decode("gb18030"))
        except UnicodeDecodeError:
            break
        if cp > 0xFFFF:
            break
        code = int.from_bytes(seq, "big")
        if code in FOUR_BYTE_2005:
            cp = FOUR_BYTE_2005[code]
        elif cp in two_byte_cps and cp not in FOUR_BYTE_2005.values():
            cp = 0  # the character has its two-byte code now
        if ranges and (cp == 0) == (ranges[-1][2] == 0) and (cp == 0 or cp == ranges[-1][2] + 1):
            ranges[-1][2] = cp
        else:
            ranges.append([linear, cp, cp])
        linear += 1
    bmp_end = linear

    out = []
    out.append("// The mapping tables of the GB18030 decoder, made by tools/make_gb18030_table.py.")
    out.append("// clang-format off")
    out.append('#include "text/gb18030_table.h"')
    out.append("")
    out.append("namespace brenvik::gb18030 {")
    out.append("")
    out.append("// By lead byte 81..FE, then trail byte 40..7E, 80..FE, each code's character as")
    out.append("// it stands, a row of 190 per lead byte; U+0000 for a code of kTwoByteSupplementary.")
    out.append("const char16_t kTwoByte[126 * 190 + 1] =")
    for units in rows:
        out.append('    u"' + "".join("\\0" if u == 0 else chr(u) for u in units) + '"')
    out.append("    ;")
    out.append("")
    out.append("const TwoByteSupplementary kTwoByteSupplementary[%d] = {" % len(supplementary))
    out.append("    " + ", ".join("{0x%X, 0x%X}" % s for s in supplementary) + "};")
    out.append("")
    out.append("const FourByteRange kFourByteRanges[%d] = {" % len(ranges))
    for first, cp, _ in ranges:
        out.append("    {%d, 0x%X}," % (first, cp))
    out.append("};")
    out.append("")
    out.append("const std::uint32_t kFourByteRangeCount = %d;" % len(ranges))
    out.append("const std::uint32_t kFourByteBmpEnd = %d;" % bmp_end)
    out.append("")
    out.append("} // namespace brenvik::gb18030")
    print("\n".join(out))


main()
