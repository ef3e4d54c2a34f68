// Reading and writing the predefined cylinders of "config.xml".
#include "simulator/CylinderConfig.h"

#include "platform/ClassLibraryErrors.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"
#include "simulator/SimulationFile.h"
#include "simulator/SimulatorXmlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace sondrel
{

namespace
{

// Shared by the write path, the read path and the message about a left-out cylinder, so the three
// cannot drift apart.
const QString kFileName = QStringLiteral("config.xml");

} // namespace

QString ConfigWritePath()
{
    // The data folder is the program's folder when that is writable, else the per-user data folder.
    return QDir(platform::Folders().dataFolder).filePath(kFileName);
}

QString ConfigReadPath()
{
    // Looked up on each call, so once the user's list has been saved, later reads take it instead
    // of the shipped one.
    const QString own = ConfigWritePath();
    if (QFileInfo::exists(own))
        return own;
    // Returned without a test that it exists; ReadConfigCylinders turns a missing file into an
    // empty list.
    return QDir(platform::Folders().programFolder).filePath(kFileName);
}

std::vector<ConfigCylinder> ReadConfigCylinders(const QString &path)
{
    std::vector<ConfigCylinder> result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader xml(DecodedXmlText(file.readAll()));
    // -1 means that CONFIG has not been met. In the written layout "<xml>" is depth 1, CONFIG 2
    // and a CYLINDER 3, so a CYLINDER nested deeper is passed over.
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
                // The attributes are kept as text and not checked; a missing one becomes empty.
                // CylinderNumbers does the range check later.
                result.push_back({attrs.value(QLatin1String("name")).toString(),
                                  attrs.value(QLatin1String("size")).toString(),
                                  attrs.value(QLatin1String("units")).toString(),
                                  attrs.value(QLatin1String("press")).toString()});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Compared before depth is lowered, because an end tag still belongs to its element's
            // level: "</CYLINDER>" arrives at 3 and goes on, "</CONFIG>" arrives at 2 and ends the
            // reading. Elements after CONFIG are therefore not read.
            if (depth == configDepth)
                break;
            --depth;
        }
    }
    return result;
}

std::optional<ConfigCylinderNumbers> CylinderNumbers(const ConfigCylinder &cylinder, QString *problem)
{
    // WholeInRange throws on the first value out of range, so the caller gets both numbers or
    // none. A size of "12.7" gives 12, while "1000" is refused.
    try {
        ConfigCylinderNumbers numbers;
        numbers.size = WholeInRange(cylinder.size, 0, MaxCylinderSize,
                                    QCoreApplication::translate("CylinderConfig", "cylinder size"));
        numbers.press = WholeInRange(cylinder.press, 0, MaxFilePressure,
                                     QCoreApplication::translate("CylinderConfig", "pressure"));
        return numbers;
    } catch (const EConvertError &error) {
        // The caller may pass null when it does not want the reason.
        if (problem)
            *problem = QCoreApplication::translate("CylinderConfig", "The cylinder '%1' of %2 was left out: %3.")
                           .arg(cylinder.name, kFileName, error.Message());
        return std::nullopt;
    }
}

QByteArray ConfigFileText(const std::vector<ConfigCylinder> &cylinders)
{
    QString text = QStringLiteral("<xml>\r\n<CONFIG>\r\n");
    for (const auto &c : cylinders) {
        // The four-argument form of arg fills the places in one pass, so a name that contains "%2"
        // is written as it stands. Chained calls would replace it with the size.
        text += QStringLiteral("  <CYLINDER name='%1' size='%2' units='%3' press='%4'></CYLINDER>\r\n")
                    .arg(XmlEscaped(c.name), XmlEscaped(c.size), XmlEscaped(c.units), XmlEscaped(c.press));
    }
    text += QStringLiteral("</CONFIG>\r\n");
    return EncodedXmlText(text);
}

ConfigWriteResult WriteConfigCylinders(const QString &path, const std::vector<ConfigCylinder> &cylinders)
{
    const QFileInfo info(path);
    // Used for the message alone; the file is written through the path as given.
    const QString fullName = QDir::toNativeSeparators(info.absoluteFilePath());
    // The permission bits, not access(): a read-only list stays read-only for every user, root included.
    if (info.exists() && !(info.permissions() &
                           (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther))) {
        platform::Dialogs().ShowMessage(
            QCoreApplication::translate("CylinderConfig", "Cannot save settings:\n%1 is read-only.\n").arg(fullName),
                                        platform::MessageIcon::None, QString());
        return ConfigWriteResult::ReadOnly;
    }
    QSaveFile file(path);
    const QByteArray bytes = ConfigFileText(cylinders);
    // The steps run in this order and stop at the first failure. The byte count catches a short
    // write, and only commit replaces the target, so until then the earlier list is untouched.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return ConfigWriteResult::Written;
    platform::Dialogs().AskQuestion(QCoreApplication::translate("CylinderConfig", "Can't open then file "),
                                    platform::DialogButtons::OkCancel, platform::MessageIcon::Error,
                                    QCoreApplication::translate("CylinderConfig", "File Error"));
    return ConfigWriteResult::Failed;
}

} // namespace sondrel
