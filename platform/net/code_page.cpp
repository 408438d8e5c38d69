/*
 * Converts between UTF-16 and the bytes of a numbered code page. Both directions turn the number
 * into a converter name first, and an empty name ends the call with false and empty output. UTF-8
 * is handled by the hand-written decoder and encoder here, while the other names go through iconv
 * in 4096-byte chunks. Input that cannot be converted is replaced and stepped over, so it never
 * makes a call fail. CompletePrefixLength serves callers whose UTF-8 arrives in pieces: they can
 * decode the prefix it reports and keep the remaining bytes for the next piece.
 */
#include "platform/net/code_page.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace sr::net {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Above U+FFFF the code point becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top
// bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
void appendCodePoint(std::u16string& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// UTF-8 decoding that replaces each maximal ill-formed subsequence by one U+FFFD.
void decodeUtf8(const std::uint8_t* s, std::size_t n, std::u16string& out) {
    std::size_t i = 0;
    while (i < n) {
        std::uint8_t b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int need = 0;
        std::uint32_t cp = 0;
        // Bounds for the next continuation byte. Some lead bytes narrow them for the first one: E0
        // and F0 to refuse overlong forms, ED to refuse surrogates, F4 to refuse values above
        // U+10FFFF.
        std::uint8_t lo = 0x80, hi = 0xBF;
        // C0 and C1 could only start overlong forms, so they fall to the last branch with stray
        // continuation bytes and F5 to FF, each replaced alone.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            if (b == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            // The offending byte is not consumed, since it may start a character of its own: E2 41
            // gives U+FFFD and then "A". Input that ends inside a character takes the same path.
            if (j >= n || s[j] < lo || s[j] > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
            // Only the first continuation byte has narrowed bounds; later ones may be anything
            // from 80 to BF.
            lo = 0x80;
            hi = 0xBF;
        }
        if (!ok) {
            out.push_back(kReplacement);
            i = j; // the valid prefix is consumed with the replacement
            continue;
        }
        appendCodePoint(out, cp);
        i = j;
    }
}

// Joins surrogate pairs before encoding, so D83D DE00 becomes U+1F600 and is written as the four
// bytes F0 9F 98 80 rather than as two three-byte sequences.
void encodeUtf8(const char16_t* s, std::size_t n, std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement; // a lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(static_cast<std::uint8_t>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        }
    }
}

// Owns one iconv descriptor. Copying is deleted because two owners would close the same descriptor
// twice. Check ok() before using get() or reset().
class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Iconv() {
        if (ok())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // iconv_open reports failure by returning -1 cast to the descriptor type, not null.
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }
    // Null buffers put the descriptor back into its initial shift state, so a failed sequence does
    // not affect what follows.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

} // namespace

// A name returned here is not proof that the converter exists; the callers find that out when
// iconv_open accepts or refuses it.
std::string CodePageName(int cp) {
    switch (cp) {
    case 0: // the ANSI code page of this system
    case 3: // the thread's ANSI code page
    case 65001:
        return "UTF-8";
    case 1:
    case 437:
        return "CP437";
    case 1200:
        return "UTF-16LE";
    case 1201:
        return "UTF-16BE";
    case 12000:
        return "UTF-32LE";
    case 12001:
        return "UTF-32BE";
    case 20127:
        return "ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 28603:
        return "ISO-8859-13";
    case 28605:
        return "ISO-8859-15";
    case 932:
        return "CP932";
    case 936:
        return "GBK";
    case 949:
        return "CP949";
    case 950:
        return "BIG5";
    case 54936:
        return "GB18030";
    case 65000:
        return "UTF-7";
    default:
        break;
    }
    // The ISO parts are numbered consecutively from 28591, so 28592 gives "ISO-8859-2". Parts 13
    // and 15 lie outside this range and have their own cases above.
    if (cp >= 28591 && cp <= 28599)
        return "ISO-8859-" + std::to_string(cp - 28590);
    // Other positive 16-bit numbers get the generic form, such as 1252 to "CP1252". Negative and
    // larger numbers get the empty name.
    if (cp > 0 && cp < 65536)
        return "CP" + std::to_string(cp);
    return std::string();
}

bool MultiByteToWideChar(int codePage, const std::uint8_t* bytes, std::size_t count, std::u16string& out) {
    out.clear();
    const std::string name = CodePageName(codePage);
    if (name.empty())
        return false;
    if (name == "UTF-8") {
        decodeUtf8(bytes, count, out);
        return true;
    }
    // Naming the byte order keeps iconv from writing a byte order mark and lets flushBuf put the
    // low byte first on any machine.
    Iconv cd("UTF-16LE", name);
    if (!cd.ok())
        return false;
    char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes));
    std::size_t inLeft = count;
    std::string buf(4096, '\0');
    auto flushBuf = [&](std::size_t used) {
        for (std::size_t k = 0; k + 1 < used; k += 2)
            out.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(buf[k]) |
                                                (static_cast<std::uint8_t>(buf[k + 1]) << 8)));
    };
    while (inLeft > 0) {
        char* o = buf.data();
        std::size_t oLeft = buf.size();
        std::size_t r = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        // What was converted before an error is stored first, so the replacement lands at the
        // position of the bad bytes.
        flushBuf(buf.size() - oLeft);
        if (r == static_cast<std::size_t>(-1)) {
            // The buffer is full. iconv has already advanced in and inLeft, so the next round
            // continues there with an empty buffer.
            if (errno == E2BIG)
                continue;
            out.push_back(kReplacement);
            if (errno == EINVAL) // an incomplete sequence at the end
                break;
            ++in; // EILSEQ: skip one byte and go on
            --inLeft;
            cd.reset();
        }
    }
    return true;
}

bool WideCharToMultiByte(int codePage, const char16_t* text, std::size_t count,
                         std::vector<std::uint8_t>& out) {
    out.clear();
    const std::string name = CodePageName(codePage);
    if (name.empty())
        return false;
    if (name == "UTF-8") {
        encodeUtf8(text, count, out);
        return true;
    }
    Iconv cd(name, "UTF-16LE");
    if (!cd.ok())
        return false;
    std::string in16;
    in16.reserve(count * 2);
    // Low byte first, to match the "UTF-16LE" the converter was opened with, whatever the
    // machine's own byte order.
    for (std::size_t k = 0; k < count; ++k) {
        in16.push_back(static_cast<char>(text[k] & 0xFF));
        in16.push_back(static_cast<char>(text[k] >> 8));
    }
    char* in = in16.data();
    std::size_t inLeft = in16.size();
    std::string buf(4096, '\0');
    // The question mark is converted too, because its bytes depend on the target: UTF-32LE needs
    // 3F 00 00 00. A separate descriptor leaves the state of cd alone, and a plain byte is the
    // fallback.
    auto emitQuestionMark = [&] {
        Iconv q(name, "UTF-16LE");
        char qm[2] = {'?', 0};
        char* qi = qm;
        std::size_t qiLeft = 2;
        char qo[8];
        char* qp = qo;
        std::size_t qoLeft = sizeof qo;
        if (q.ok() && iconv(q.get(), &qi, &qiLeft, &qp, &qoLeft) != static_cast<std::size_t>(-1))
            out.insert(out.end(), qo, qp);
        else
            out.push_back('?');
    };
    while (inLeft > 0) {
        char* o = buf.data();
        std::size_t oLeft = buf.size();
        std::size_t r = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        out.insert(out.end(), buf.data(), o);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            emitQuestionMark();
            // Skip the unconvertible character: a surrogate pair counts as one.
            std::size_t skip = 2;
            if (inLeft >= 4) {
                char16_t u = static_cast<char16_t>(static_cast<std::uint8_t>(in[0]) |
                                                   (static_cast<std::uint8_t>(in[1]) << 8));
                if (u >= 0xD800 && u <= 0xDBFF)
                    skip = 4;
            }
            // Keeps the skip within the remaining input, as inLeft is unsigned and would wrap.
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
            cd.reset();
        }
    }
    return true;
}

} // namespace sr::net

namespace sr::net {

// For 41 E2 82 the result is 1: one continuation byte is passed, E2 needs two, so the character is
// held back from its lead byte on.
std::size_t CompletePrefixLength(int codePage, const std::uint8_t* bytes, std::size_t count) {
    if (CodePageName(codePage) != "UTF-8")
        return count;
    // Look back over at most three continuation bytes for the lead byte of the last character.
    std::size_t back = 0;
    while (back < 3 && back < count && (bytes[count - 1 - back] & 0xC0) == 0x80)
        ++back;
    // Empty input, or nothing but continuation bytes. There is no lead byte to read, and the index
    // below would wrap.
    if (back == count)
        return count;
    const std::uint8_t lead = bytes[count - 1 - back];
    std::size_t need = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        need = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        need = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
        need = 3;
    else
        return count; // not a lead byte: nothing is waiting for more bytes
    // The last character already has all its continuation bytes, as in C3 A9.
    if (back >= need)
        return count;
    // The bytes present must be able to continue the character; otherwise it is malformed already.
    if (back >= 1) {
        // The same second-byte bounds as in decodeUtf8. F0 80 can never become valid, so it is
        // counted now instead of being held back for bytes that would not help.
        const std::uint8_t second = bytes[count - back];
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return count;
    }
    return count - 1 - back;
}

} // namespace sr::net
