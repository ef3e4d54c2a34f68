// Encoding of the logbook's XML messages (see the header), through iconv.
#include "datastore/XmlText.h"

#include "platform/TextEncoding.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace XmlText
{

QByteArray SaveIso885915(const pugi::xml_document &doc, const char *indent, qsizetype sizeHint)
{
    // Straight into one buffer: a long dive's message is megabytes, and a stream's copy of it shows.
    struct Writer : pugi::xml_writer {
        QByteArray bytes;
        void write(const void *data, size_t size) override
        {
            bytes.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
        }
    } writer;
    if (sizeHint > 0)
        writer.bytes.reserve(sizeHint);
    doc.save(writer, indent, pugi::format_default, pugi::encoding_utf8);
    QByteArray &utf8 = writer.bytes;
    // The layout writes only line feeds, so every carriage return is one of a text.
    if (utf8.contains('\r'))
        utf8.replace('\r', "&#13;");
    std::optional<QByteArray> encoded =
        platform::EncodeFromUtf8(utf8, kDocumentEncoding, [](char32_t codePoint) {
            return QByteArray("&#") + QByteArray::number(static_cast<quint32>(codePoint)) + ';';
        });
    return encoded.value_or(QByteArray());
}

QByteArray DeclaredEncoding(const QByteArray &bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    QRegularExpressionMatch m = declaration.match(QString::fromLatin1(bytes.left(256)));
    return m.hasMatch() ? m.captured(1).toLatin1().toUpper() : QByteArray();
}

namespace
{

struct ByteOrderMark {
    const char *bytes;
    const char *encoding; // as iconv names it, and as the refusal names what was found
};

// The byte-order marks that a file may start with; the longest first would matter only for UTF-32,
// which the logbook's messages never use.
constexpr ByteOrderMark kByteOrderMarks[] = {
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

const ByteOrderMark *MarkOf(const QByteArray &bytes)
{
    for (const ByteOrderMark &mark : kByteOrderMarks)
        if (bytes.startsWith(mark.bytes))
            return &mark;
    return nullptr;
}

// Whether a declared encoding agrees with the one a byte-order mark shows: no declaration, the same name,
// or "UTF-16" for either byte order.
bool DeclarationAgrees(const QByteArray &declared, const QByteArray &found)
{
    return declared.isEmpty() || declared == found || (declared == "UTF8" && found == "UTF-8") ||
           (declared == "UTF-16" && found.startsWith("UTF-16"));
}

} // namespace

std::optional<QByteArray> ToUtf8(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QByteArray> {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    if (const ByteOrderMark *mark = MarkOf(bytes)) {
        // The mark tells the encoding before any declaration can be read; the declaration, read from the
        // decoded text, must not claim another.
        const QByteArray found(mark->encoding);
        const QByteArray body = bytes.mid(qsizetype(std::strlen(mark->bytes)));
        std::optional<QByteArray> decoded;
        if (found == "UTF-8")
            decoded = QByteArrayView(body).isValidUtf8() ? std::optional<QByteArray>(body) : std::nullopt;
        else
            decoded = platform::DecodeToUtf8(body, mark->encoding);
        if (!decoded)
            return fail(QStringLiteral("The text is not in the encoding its byte-order mark shows (%1).")
                            .arg(QString::fromLatin1(found)));
        const QByteArray declared = DeclaredEncoding(*decoded);
        if (!DeclarationAgrees(declared, found))
            return fail(QStringLiteral("The text is in %1 (its byte-order mark shows it) but declares %2.")
                            .arg(QString::fromLatin1(found), QString::fromLatin1(declared)));
        return decoded;
    }
    QByteArray encoding = DeclaredEncoding(bytes);
    std::optional<QByteArray> decoded;
    if (encoding.isEmpty() || encoding == "UTF-8" || encoding == "UTF8") {
        // A byte that is not UTF-8 would be read as a replacement character and stored so; refused
        // like a text in an unknown encoding, before anything reaches the logbook.
        encoding = "UTF-8";
        if (QByteArrayView(bytes).isValidUtf8())
            decoded = bytes;
    } else {
        decoded = platform::DecodeToUtf8(bytes, encoding.constData());
    }
    if (!decoded)
        return fail(QStringLiteral("The text is not in the encoding it declares (%1).")
                        .arg(QString::fromLatin1(encoding)));
    return decoded;
}

namespace
{

// XML 1.0's characters: tab, line feed, carriage return and everything from the space up, except the
// surrogates and U+FFFE, U+FFFF.
bool IsXmlCharacter(quint64 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

std::optional<qsizetype> InvalidRawCharacter(const QByteArray &utf8)
{
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
            return i;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF; no other character is written with those bytes.
        if (c == 0xEF && i + 2 < size && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE)
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> InvalidCharacterReference(const QByteArray &text)
{
    const qsizetype size = text.size();
    // Inside a CDATA section or a comment "&#" is plain text; the next of each is kept, so the text is
    // read once however many references it holds.
    qsizetype cdata = text.indexOf("<![CDATA[");
    qsizetype comment = text.indexOf("<!--");
    qsizetype at = text.indexOf("&#");
    while (at >= 0) {
        const qsizetype literal = cdata < 0 ? comment : comment < 0 ? cdata : std::min(cdata, comment);
        if (literal >= 0 && literal < at) {
            const bool isCdata = literal == cdata;
            const qsizetype end = text.indexOf(isCdata ? "]]>" : "-->", literal + 4);
            if (end < 0)
                return std::nullopt; // an unclosed section is the parser's to refuse
            if (isCdata)
                cdata = text.indexOf("<![CDATA[", end);
            else
                comment = text.indexOf("<!--", end);
            if (at < end)
                at = text.indexOf("&#", end);
            continue;
        }
        qsizetype i = at + 2;
        const bool hex = i < size && text[i] == 'x';
        if (hex)
            ++i;
        const qsizetype digitsStart = i;
        quint64 value = 0;
        bool tooLarge = false;
        while (i < size) {
            const char c = text[i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            tooLarge = tooLarge || value > 0x10FFFF;
            if (!tooLarge)
                value = value * (hex ? 16 : 10) + quint64(digit);
            ++i;
        }
        tooLarge = tooLarge || value > 0x10FFFF;
        // A reference without digits or without its semicolon is the parser's to refuse; one that names
        // no XML character is refused here, as the parser would store it as replacement or control
        // characters.
        const bool complete = i > digitsStart && i < size && text[i] == ';';
        if (complete && (tooLarge || !IsXmlCharacter(value)))
            return at;
        at = text.indexOf("&#", at + 2);
    }
    return std::nullopt;
}

} // namespace XmlText
