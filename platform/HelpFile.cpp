// Choosing and opening the help file (see the header).
#include "platform/HelpFile.h"

#include "platform/FileOpener.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform
{

QString HelpFileExtension()
{
    return QStringLiteral(".html");
}

QString ChooseHelpFile(const QString &base, const QString &fallbackName)
{
    const QDir folder(Folders().programFolder);
    QString name = folder.filePath(base);
    // Without the key, or without a value in it, the page without language: never the bare base, which
    // is the program's own name.
    const LocaleStore &key = LocaleKey();
    if (key.KeyExists())
        if (const std::optional<QString> value = key.Value(Folders().executablePath))
            name += QLatin1Char('_') + *value;
    name += HelpFileExtension();
    if (!QFileInfo(name).isFile()) {
        const QString suffix = QFileInfo(fallbackName).suffix();
        name = folder.filePath(suffix.isEmpty() ? fallbackName : fallbackName.chopped(suffix.size() + 1)) +
               HelpFileExtension();
    }
    return name;
}

QString MissingHelpFileText(const QString &file)
{
    return QCoreApplication::translate("HelpFile", "The help file %1 was not found.")
        .arg(QDir::toNativeSeparators(file));
}

bool OpenHelpFile(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !file.endsWith(HelpFileExtension(), Qt::CaseInsensitive) || info.isExecutable()) {
        Dialogs().ShowMessage(MissingHelpFileText(file), MessageIcon::Error,
                              QCoreApplication::translate("HelpFile", "Help"));
        return false;
    }
    return OpenFile(file);
}

} // namespace platform
