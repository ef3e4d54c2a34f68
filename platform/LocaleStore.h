// Where each program remembers the language of its user interface, one value per program path, as the
// class library kept it under its locale key. The default store is a settings file of the user's
// ("Borland/Locales" in the native settings format); tests install a MemoryLocaleStore. Like every
// platform service it belongs to the main thread.
#pragma once

#include "platform/ReplaceableService.h"

#include <QHash>
#include <QString>
#include <optional>

namespace platform
{

class LocaleStore
{
public:
    virtual ~LocaleStore() = default;
    // Whether the store can be read at all (the class library could open its key).
    virtual bool Available() const = 0;
    // The language value kept for the program's full path (a suffix such as "EN" or "DE"); none when the
    // store holds no value for it.
    virtual std::optional<QString> Value(const QString &programPath) const = 0;
};

template <> ServiceSlot<LocaleStore> &SlotOf<LocaleStore>();
using ScopedLocaleStore = ScopedService<LocaleStore>;

const LocaleStore &Locales();

// Test double.
class MemoryLocaleStore : public LocaleStore
{
public:
    bool Available() const override { return available; }
    std::optional<QString> Value(const QString &programPath) const override
    {
        auto found = values.constFind(programPath);
        if (found == values.constEnd())
            return std::nullopt;
        return *found;
    }
    bool available = true;
    QHash<QString, QString> values;
};

} // namespace platform
