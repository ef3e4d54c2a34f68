// Texts in the 8-bit encodings that files declare (ISO-8859-15, Windows code pages), converted from and to
// UTF-8 through iconv. The conversions keep no state between calls, so any thread may use them.
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

namespace platform
{

// What to write for a character that the target encoding cannot hold (given its code point); the
// replacement must itself be representable (ASCII is).
using UnmappableCharacter = std::function<QByteArray(char32_t codePoint)>;

// UTF-8 to the named encoding. No value when iconv does not know the encoding or the input is not UTF-8.
std::optional<QByteArray> EncodeFromUtf8(const QByteArray &utf8, const char *encoding,
                                         const UnmappableCharacter &unmappable);
// The named encoding to UTF-8. No value when iconv does not know the encoding or a byte has no character
// in it.
std::optional<QByteArray> DecodeToUtf8(const QByteArray &bytes, const char *encoding);

} // namespace platform
