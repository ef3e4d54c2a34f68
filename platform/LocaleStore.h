// The class library's locale key: one text value per program path whose data is the Windows language
// abbreviation of that program's user-interface language ("DEU", "EN"). QZ reads and writes its own value
// and writes the simulator's when the user changes the language; Sondrel reads its own at start.
//
// The store belongs to the main thread, like every platform service. The default keeps the key in the
// native settings format (on Linux ~/.config/Borland/Locales.conf); tests install a MemoryLocaleStore.
//   if (platform::LocaleKey().KeyExists())            // the key is opened, never created, by the callers
//       platform::LocaleKey().SetValue(platform::SimulatorProgramPath(), QStringLiteral("DEU"));
#pragma once

#include "platform/ReplaceableService.h"
#include "platform/WindowsLocales.h"

#include <QMap>
#include <QString>

#include <optional>

namespace platform
{

class LocaleStore
{
public:
    virtual ~LocaleStore() = default;
    // Whether the key exists; the callers that open it without creating it write nothing when it does not.
    virtual bool KeyExists() const = 0;
    // The value named by the program's full path; none when the key or the value is missing.
    virtual std::optional<QString> Value(const QString &programPath) const = 0;
    // Writes the value, creating the key when needed; false when it could not be stored.
    virtual bool SetValue(const QString &programPath, const QString &data) = 0;
};

template <> ServiceSlot<LocaleStore> &SlotOf<LocaleStore>();
using ScopedLocaleStore = ScopedService<LocaleStore>;
LocaleStore &LocaleKey();

// The name under which a program's value is kept in the native settings, which take "/" and "\" for
// group separators: both, and "%", are written as %2F, %5C and %25, so a full path stays one value name.
QString EncodeLocaleValueName(const QString &programPath);

// The locale key in the native settings format; a folder given replaces the user's configuration folder.
class SettingsLocaleStore : public LocaleStore
{
public:
    explicit SettingsLocaleStore(QString folder = QString()) : m_folder(std::move(folder)) {}
    bool KeyExists() const override;
    std::optional<QString> Value(const QString &programPath) const override;
    bool SetValue(const QString &programPath, const QString &data) override;
    // The file that holds the key.
    QString FileName() const;

private:
    QString m_folder;
};

// Test double: the key as a map of raw program paths; keyExists false stands for a missing key.
class MemoryLocaleStore : public LocaleStore
{
public:
    bool KeyExists() const override { return keyExists; }
    std::optional<QString> Value(const QString &programPath) const override
    {
        if (!keyExists || !values.contains(programPath))
            return std::nullopt;
        return values.value(programPath);
    }
    bool SetValue(const QString &programPath, const QString &data) override
    {
        keyExists = true;
        values.insert(programPath, data);
        return true;
    }
    bool keyExists = true;
    QMap<QString, QString> values;
};

// The running program's own value (its full path from the program's folders): the stored abbreviation.
std::optional<QString> GetCurrentDefaultLocaleReg();
// Stores the locale's abbreviation as the running program's value; false for a locale outside the table
// or when it could not be stored.
bool SetCurrentDefaultLocaleReg(TLocaleId lcid);

// The simulator's executable: "Sondrel" in the folder of the running logbook program. The logbook starts
// the simulator by this path and names the simulator's locale value after it.
QString SimulatorProgramPath();

} // namespace platform
