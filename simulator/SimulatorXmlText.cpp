// The encoding and escaping of the simulator's XML files.
#include "simulator/SimulatorXmlText.h"

#include "platform/TextEncoding.h"

#include <QStringDecoder>

namespace sondrel
{

// Escapes single values for XML and converts text to and from the bytes of a file, keeping no
// state between calls. Escaping has to come before encoding, since encoding adds character
// references whose ampersands must stay as they are.
QString XmlEscaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar ch : value) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        // A reader turns these into blanks inside an attribute: as references they come back.
        case '\t':
            out += QLatin1String("&#9;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

QString DecodedXmlText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // UTF-8 goes first because its strict byte patterns expose other text: a lone E9 before "<" is
    // an error here but "é" in Windows-1252.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (auto converted = platform::DecodeToUtf8(bytes, "WINDOWS-1252"))
        return QString::fromUtf8(*converted);
    return QString::fromLatin1(bytes);
}

QByteArray EncodedXmlText(const QString &text)
{
    // The number is decimal, so U+0416 becomes "&#1046;".
    const auto reference = [](char32_t codePoint) {
        return QByteArray("&#") + QByteArray::number(static_cast<uint>(codePoint)) + ';';
    };
    if (auto encoded = platform::EncodeFromUtf8(text.toUtf8(), "WINDOWS-1252", reference))
        return *encoded;
    // Without the code page conversion the text goes out as UTF-8, which DecodedXmlText tries
    // first.
    return text.toUtf8();
}

} // namespace sondrel
