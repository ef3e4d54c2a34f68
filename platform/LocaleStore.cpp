// The class library's locale key in the native settings format (see the header).
#include "platform/LocaleStore.h"

#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace platform
{
namespace
{

// The organisation and application names under which the class library kept its locale key.
const char *const kOrganisation = "Borland";
const char *const kApplication = "Locales";

// Each call makes a new QSettings object that the caller owns. An empty folder means the user's
// own settings place; otherwise the file lies below the given folder, in INI format.
std::unique_ptr<QSettings> OpenSettings(const QString &folder)
{
    std::unique_ptr<QSettings> settings;
    if (folder.isEmpty())
        settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               QLatin1String(kOrganisation), QLatin1String(kApplication));
    else
        settings = std::make_unique<QSettings>(
            QDir(folder).filePath(
                QStringLiteral("%1/%2.conf").arg(QLatin1String(kOrganisation), QLatin1String(kApplication))),
            QSettings::IniFormat);
    // The key of the user alone: a system-wide file does not answer for it.
    settings->setFallbacksEnabled(false);
    return settings;
}

} // namespace

template <> ServiceSlot<LocaleStore> &SlotOf<LocaleStore>()
{
    return SlotWithDefault<LocaleStore, SettingsLocaleStore>();
}

LocaleStore &LocaleKey()
{
    return SlotOf<LocaleStore>().Current();
}

// QSettings takes "/" and "\" as group separators, so a raw path would be split into nested
// groups. "/opt/QZ" becomes "%2Fopt%2FQZ". The "%" is escaped as well, so that a path holding a
// literal "%2F" gets "%252F" and cannot share a name with one holding "/".
QString EncodeLocaleValueName(const QString &programPath)
{
    QString name;
    name.reserve(programPath.size() + 8);
    for (const QChar c : programPath) {
        if (c == QLatin1Char('%'))
            name += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            name += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            name += QStringLiteral("%5C");
        else
            name += c;
    }
    return name;
}

QString SettingsLocaleStore::FileName() const
{
    return OpenSettings(m_folder)->fileName();
}

bool SettingsLocaleStore::KeyExists() const
{
    // The key exists once its file does, whether or not it holds a value for this program.
    return QFileInfo::exists(FileName());
}

std::optional<QString> SettingsLocaleStore::Value(const QString &programPath) const
{
    if (!KeyExists())
        return std::nullopt;
    const auto settings = OpenSettings(m_folder);
    const QString name = EncodeLocaleValueName(programPath);
    // Tells a missing value from a stored empty one, which is returned as an empty string.
    if (!settings->contains(name))
        return std::nullopt;
    return settings->value(name).toString();
}

bool SettingsLocaleStore::SetValue(const QString &programPath, const QString &data)
{
    const auto settings = OpenSettings(m_folder);
    settings->setValue(EncodeLocaleValueName(programPath), data);
    // QSettings may put off writing; sync writes now, so that the status below covers this value.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

std::optional<QString> GetCurrentDefaultLocaleReg()
{
    return LocaleKey().Value(Folders().executablePath);
}

bool SetCurrentDefaultLocaleReg(TLocaleId lcid)
{
    const QString abbreviation = LocaleAbbreviation(lcid);
    // A locale without an abbreviation is refused here, leaving the stored value as it was.
    if (abbreviation.isEmpty())
        return false;
    return LocaleKey().SetValue(Folders().executablePath, abbreviation);
}

QString SimulatorProgramPath()
{
    return QDir(Folders().programFolder).filePath(QStringLiteral("Sondrel"));
}

} // namespace platform
