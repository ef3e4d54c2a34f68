// Choosing and opening the help file (see the header).
#include "platform/HelpFile.h"

#include "platform/FileOpener.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace platform
{

QString ChooseHelpFile(const QString &base, const QString &fallbackName)
{
    const QDir folder(Folders().programFolder);
    QString name = folder.filePath(base);
    const LocaleStore &key = LocaleKey();
    if (key.KeyExists()) {
        if (const std::optional<QString> value = key.Value(Folders().executablePath))
            name += QLatin1Char('_') + *value + QStringLiteral(".chm");
        else
            name += QStringLiteral(".chm");
    }
    if (!QFileInfo(name).isFile())
        name = folder.filePath(fallbackName);
    return name;
}

QString MissingHelpFileText(const QString &file)
{
    return QStringLiteral("Cannot open the file: %1.").arg(QDir::toNativeSeparators(file));
}

bool OpenHelpFile(const QString &file)
{
    if (!QFileInfo(file).isFile()) {
        Dialogs().ShowMessage(MissingHelpFileText(file), MessageIcon::Error, QStringLiteral("Help"));
        return false;
    }
    return OpenFile(file);
}

} // namespace platform
