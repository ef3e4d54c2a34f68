// Reading and writing the predefined cylinders of "config.xml".
#include "simulator/CylinderConfig.h"

#include "platform/ProgramFolders.h"
#include "platform/TextEncoding.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace sondrel
{

namespace
{

const QString kFileName = QStringLiteral("config.xml");

QString Escaped(const QString &value)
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
        default:
            out += ch;
        }
    }
    return out;
}

// UTF-8 when the bytes are valid UTF-8, else the Windows code page the older program wrote.
QString DecodedText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (auto converted = platform::DecodeToUtf8(bytes, "WINDOWS-1252"))
        return QString::fromUtf8(*converted);
    return QString::fromLatin1(bytes);
}

} // namespace

QString ConfigWritePath()
{
    // The data folder is the program's folder when that is writable, else the per-user data folder.
    return QDir(platform::Folders().dataFolder).filePath(kFileName);
}

QString ConfigReadPath()
{
    const QString own = ConfigWritePath();
    if (QFileInfo::exists(own))
        return own;
    return QDir(platform::Folders().programFolder).filePath(kFileName);
}

std::vector<ConfigCylinder> ReadConfigCylinders(const QString &path)
{
    std::vector<ConfigCylinder> result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader xml(DecodedText(file.readAll()));
    int configDepth = -1;
    int depth = 0;
    // The root is never closed, so the reader ends on a premature end of document: everything read up
    // to there counts.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (configDepth < 0 && xml.name() == QLatin1String("CONFIG")) {
                configDepth = depth;
            } else if (configDepth >= 0 && depth == configDepth + 1 &&
                       xml.name() == QLatin1String("CYLINDER")) {
                const auto attrs = xml.attributes();
                result.push_back({attrs.value(QLatin1String("name")).toString(),
                                  attrs.value(QLatin1String("size")).toString(),
                                  attrs.value(QLatin1String("units")).toString(),
                                  attrs.value(QLatin1String("press")).toString()});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == configDepth)
                break;
            --depth;
        }
    }
    return result;
}

QByteArray ConfigFileText(const std::vector<ConfigCylinder> &cylinders)
{
    QString text = QStringLiteral("<xml>\r\n<CONFIG>\r\n");
    for (const auto &c : cylinders) {
        text += QStringLiteral("  <CYLINDER name='%1' size='%2' units='%3' press='%4'></CYLINDER>\r\n")
                    .arg(Escaped(c.name), Escaped(c.size), Escaped(c.units), Escaped(c.press));
    }
    text += QStringLiteral("</CONFIG>\r\n");
    const auto reference = [](char32_t codePoint) {
        return QByteArray("&#") + QByteArray::number(static_cast<uint>(codePoint)) + ';';
    };
    if (auto encoded = platform::EncodeFromUtf8(text.toUtf8(), "WINDOWS-1252", reference))
        return *encoded;
    return text.toUtf8();
}

ConfigWriteResult WriteConfigCylinders(const QString &path, const std::vector<ConfigCylinder> &cylinders)
{
    const QFileInfo info(path);
    const QString fullName = QDir::toNativeSeparators(info.absoluteFilePath());
    // The permission bits, not access(): a read-only list stays read-only for every user, root included.
    if (info.exists() && !(info.permissions() &
                           (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther))) {
        platform::Dialogs().ShowMessage(QStringLiteral("Cannot save settings:\n") + fullName +
                                            QStringLiteral(" is read-only.\n"),
                                        platform::MessageIcon::None, QString());
        return ConfigWriteResult::ReadOnly;
    }
    QSaveFile file(path);
    const QByteArray bytes = ConfigFileText(cylinders);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return ConfigWriteResult::Written;
    platform::Dialogs().AskQuestion(QStringLiteral("Can't open then file "),
                                    platform::DialogButtons::OkCancel, platform::MessageIcon::Error,
                                    QStringLiteral("File Error"));
    return ConfigWriteResult::Failed;
}

} // namespace sondrel
