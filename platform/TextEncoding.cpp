// iconv conversions between UTF-8 and the declared 8-bit encodings.
#include "platform/TextEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace platform
{
namespace
{

class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence that starts with lead and its code point; 0 for a byte that starts none.
int Utf8Sequence(const unsigned char *p, size_t left, char32_t &codePoint)
{
    int length = p[0] < 0x80 ? 1 : (p[0] >> 5) == 6 ? 2 : (p[0] >> 4) == 14 ? 3 : (p[0] >> 3) == 30 ? 4 : 0;
    if (length == 0 || static_cast<size_t>(length) > left)
        return 0;
    codePoint = length == 1 ? p[0] : p[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    return length;
}

// Whether the encoding writes the 128 ASCII characters as their own bytes, as the ISO-8859 family, the
// Windows code pages and UTF-8 do.
bool AsciiCompatible(const char *encoding)
{
    const QByteArray name = QByteArray(encoding).toUpper();
    return name.startsWith("ISO-8859-") || name.startsWith("ISO8859-") || name.startsWith("WINDOWS-125") ||
           name.startsWith("CP125") || name == "UTF-8" || name == "UTF8" || name == "US-ASCII" ||
           name == "ASCII";
}

bool AllAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Runs the conversion; onInvalid is asked what to do at an input position iconv refuses (it appends to
// out and returns the bytes to skip, 0 to fail).
template <typename OnInvalid>
std::optional<QByteArray> Convert(const Converter &converter, const QByteArray &input, OnInvalid onInvalid)
{
    if (!converter.Valid())
        return std::nullopt;
    QByteArray out;
    out.reserve(input.size() + input.size() / 8);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[4096];
    iconv(converter.Handle(), nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(converter.Handle(), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        if (result != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        size_t skip = onInvalid(reinterpret_cast<const unsigned char *>(in), inLeft, out);
        if (skip == 0)
            return std::nullopt;
        in += skip;
        inLeft -= skip;
        iconv(converter.Handle(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

} // namespace

std::optional<QByteArray> EncodeFromUtf8(const QByteArray &utf8, const char *encoding,
                                         const UnmappableCharacter &unmappable)
{
    Converter converter(encoding, "UTF-8");
    // Plain ASCII is the same bytes in every such encoding, and is what most files hold.
    if (converter.Valid() && AsciiCompatible(encoding) && AllAscii(utf8))
        return utf8;
    return Convert(converter, utf8, [&](const unsigned char *p, size_t left, QByteArray &out) -> size_t {
        char32_t codePoint = 0;
        int length = Utf8Sequence(p, left, codePoint);
        if (length == 0)
            return 0;
        out.append(unmappable(codePoint));
        return static_cast<size_t>(length);
    });
}

std::optional<QByteArray> DecodeToUtf8(const QByteArray &bytes, const char *encoding)
{
    Converter converter("UTF-8", encoding);
    if (converter.Valid() && AsciiCompatible(encoding) && AllAscii(bytes))
        return bytes;
    return Convert(converter, bytes, [](const unsigned char *, size_t, QByteArray &) -> size_t { return 0; });
}

} // namespace platform
