// Encoding of the logbook's XML messages (see the header), through iconv.
#include "datastore/XmlText.h"

#include "platform/TextEncoding.h"

#include <QByteArrayView>
#include <QRegularExpression>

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

std::optional<QByteArray> ToUtf8(const QByteArray &bytes, QString *error)
{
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
    if (!decoded && error != nullptr)
        *error = QStringLiteral("The text is not in the encoding it declares (%1).")
                     .arg(QString::fromLatin1(encoding));
    return decoded;
}

} // namespace XmlText
