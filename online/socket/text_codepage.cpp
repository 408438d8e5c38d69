/*
 * Converts between bytes and QString, with every exception caught so that callers only meet an
 * empty result. UTF-16 is handled here one byte at a time, low byte first, which makes the host's
 * byte order and the buffer's alignment irrelevant. Other code pages go through the net layer's
 * converters, and a refusal there also ends as an empty result.
 */
#include "online/socket/text_codepage.h"

#include "platform/net/code_page.h"

namespace sr::online {

QString FromTextArray(std::span<const std::uint8_t> bytes, std::int32_t codePage) {
    try {
        if (codePage == kCodePageUtf16) {
            QString text;
            text.reserve(static_cast<qsizetype>((bytes.size() + 1) / 2));
            for (std::size_t i = 0; i < bytes.size(); i += 2) {
                const char16_t lo = bytes[i];
                // An odd last byte gets a zero high byte instead of being dropped: 41 00 42
                // becomes U+0041 and U+0042, and the reserve above rounds up to match, (3 + 1) / 2
                // = 2.
                const char16_t hi = i + 1 < bytes.size() ? bytes[i + 1] : 0;
                text.append(QChar(static_cast<char16_t>(lo | (hi << 8))));
            }
            return text;
        }
        if (bytes.empty())
            return QString();
        std::u16string out;
        if (!net::MultiByteToWideChar(codePage, bytes.data(), bytes.size(), out))
            return QString();
        return QString::fromUtf16(out.data(), static_cast<qsizetype>(out.size()));
    } catch (...) {
        return QString();
    }
}

ByteArray ToTextArray(const QString& text, std::int32_t codePage) {
    try {
        if (text.isEmpty())
            return ByteArray();
        if (codePage == kCodePageUtf16) {
            ByteArray bytes;
            bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
            for (QChar c : text) {
                bytes.push_back(static_cast<std::uint8_t>(c.unicode() & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
            }
            return bytes;
        }
        ByteArray out;
        if (!net::WideCharToMultiByte(codePage, reinterpret_cast<const char16_t*>(text.utf16()),
                                      static_cast<std::size_t>(text.size()), out))
            return ByteArray();
        return out;
    } catch (...) {
        return ByteArray();
    }
}

} // namespace sr::online
