#pragma once
// Decoding one UTF-8 sequence, for readers that check stored bytes
// themselves before taking a fast path.

namespace zarnel {

// The sequence at p, whose lead byte is 0x80 or above: its length, with its
// code point in cp; 0 for a malformed one (a bad lead or follow byte, cut
// short, an overlong form, a surrogate, past U+10FFFF).
inline int utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& cp)
{
    const unsigned char b = *p;
    int more;
    char32_t least;
    if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        more = 1;
        least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        more = 2;
        least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        more = 3;
        least = 0x10000;
    } else {
        return 0;
    }
    if (end - p <= more)
        return 0;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return more + 1;
}

} // namespace zarnel
