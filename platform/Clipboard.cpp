// The clipboard in force: the Qt application's clipboard unless a test installed another.
#include "platform/Clipboard.h"

#include "platform/ClassLibraryErrors.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace platform
{

namespace
{

// Carries text to and from Qt's clipboard and sends callers to the implementation in force.
// SystemClipboard asks the slot again on each call, so a reference kept across InstallClipboard
// may be to the earlier implementation.
class QtClipboard final : public Clipboard
{
public:
    void SetText(const QString &text) override
    {
        QClipboard *clipboard = Board();
        if (clipboard == nullptr)
            throw Exception(QCoreApplication::translate("Clipboard", "Cannot open clipboard"));
        clipboard->setText(text, QClipboard::Clipboard);
    }
    QString Text() const override
    {
        // Unlike SetText, reading without a clipboard gives an empty string and does not throw.
        QClipboard *clipboard = Board();
        return clipboard != nullptr ? clipboard->text(QClipboard::Clipboard) : QString();
    }

private:
    // Only a running GUI application has a clipboard.
    static QClipboard *Board()
    {
        // The cast gives null both without an application object and for a console-only
        // QCoreApplication.
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr
                   ? QGuiApplication::clipboard()
                   : nullptr;
    }
};

} // namespace

template <> ServiceSlot<Clipboard> &SlotOf<Clipboard>()
{
    return SlotWithDefault<Clipboard, QtClipboard>();
}

Clipboard &SystemClipboard()
{
    return SlotOf<Clipboard>().Current();
}

void InstallClipboard(Clipboard *clipboard)
{
    SlotOf<Clipboard>().Install(clipboard);
}

void MemoryClipboard::SetText(const QString &text)
{
    // Tested before anything changes, so a failed call leaves text and count as they were.
    if (m_busy)
        throw Exception(QCoreApplication::translate("Clipboard", "Cannot open clipboard"));
    m_text = text;
    ++m_sets;
}

} // namespace platform
