// The one interface through which code below the forms puts text on the desktop's clipboard. By default
// it is the system clipboard of the running Qt application; tests install a MemoryClipboard. Like every
// platform service it belongs to the main thread (ReplaceableService.h).
#pragma once

#include "platform/ReplaceableService.h"

#include <QString>

namespace platform
{

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's content with plain text; throws Exception when the clipboard cannot be
    // set, and then its content stays as it was.
    virtual void SetText(const QString &text) = 0;
    virtual QString Text() const = 0;
};

// The implementation in force (never null).
Clipboard &SystemClipboard();
// Installs an implementation that the caller keeps alive; nullptr restores the system clipboard.
void InstallClipboard(Clipboard *clipboard);

template <> ServiceSlot<Clipboard> &SlotOf<Clipboard>();
using ScopedClipboard = ScopedService<Clipboard>;

// Test double: holds the text in memory; while busy is set, SetText fails like a clipboard that another
// program holds open.
class MemoryClipboard : public Clipboard
{
public:
    void SetText(const QString &text) override;
    QString Text() const override { return m_text; }
    void SetBusy(bool busy) { m_busy = busy; }
    int SetCount() const { return m_sets; }

private:
    QString m_text;
    bool m_busy = false;
    int m_sets = 0;
};

} // namespace platform
