#pragma once
// Text to bytes and back in a Windows code page: 65001 (UTF-8) by default; -1 means no conversion, the
// bytes being the text's UTF-16 little-endian code units. A failed conversion gives an empty result.
#include "online/socket/socket_constants.h"

#include <QString>

#include <span>

namespace sr::online {

QString FromTextArray(std::span<const std::uint8_t> bytes, std::int32_t codePage = kCodePageUtf8);
ByteArray ToTextArray(const QString& text, std::int32_t codePage = kCodePageUtf8);

} // namespace sr::online
