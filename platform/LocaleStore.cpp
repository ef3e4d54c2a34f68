// The default locale store: the user's settings file "Borland/Locales" in the native format.
#include "platform/LocaleStore.h"

#include <QFileInfo>
#include <QSettings>

namespace platform
{
namespace
{
class SettingsLocaleStore : public LocaleStore
{
public:
    bool Available() const override
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Borland"),
                           QStringLiteral("Locales"));
        return settings.status() == QSettings::NoError && QFileInfo::exists(settings.fileName());
    }
    std::optional<QString> Value(const QString &programPath) const override
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Borland"),
                           QStringLiteral("Locales"));
        const QVariant value = settings.value(programPath);
        if (!value.isValid())
            return std::nullopt;
        return value.toString();
    }
};
} // namespace

template <> ServiceSlot<LocaleStore> &SlotOf<LocaleStore>()
{
    return SlotWithDefault<LocaleStore, SettingsLocaleStore>();
}

const LocaleStore &Locales()
{
    return SlotOf<LocaleStore>().Current();
}

} // namespace platform
