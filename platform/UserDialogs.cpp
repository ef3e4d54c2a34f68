// The dialog interface in force and its headless default.
#include "platform/UserDialogs.h"

#include <QtGlobal>

namespace platform
{

namespace
{

// The free functions here all go through one service slot: Dialogs() hands out its current
// implementation, InstallDialogs swaps it, and ShowMessage forwards to it with no icon and an
// empty caption. The class is the slot's default and returns at once from every call, so code can
// ask before a shell has installed anything.
class HeadlessDialogs final : public UserDialogs
{
public:
    void ShowMessage(const QString &text, MessageIcon, const QString &caption) override
    {
        qWarning("%s%s", caption.isEmpty() ? "" : qPrintable(caption + QStringLiteral(": ")),
                 qPrintable(text));
    }
    DialogAnswer AskQuestion(const QString &text, DialogButtons buttons, MessageIcon icon,
                             const QString &caption) override
    {
        ShowMessage(text, icon, caption);
        // Any set but YesNo gets Cancel, even Ok, so a caller asking with a lone OK button must
        // accept that answer too.
        return buttons == DialogButtons::YesNo ? DialogAnswer::No : DialogAnswer::Cancel;
    }
    std::optional<QString> InputText(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    std::optional<QString> OpenFileName(const FileOpenRequest &) override { return std::nullopt; }
};

} // namespace

template <> ServiceSlot<UserDialogs> &SlotOf<UserDialogs>()
{
    return SlotWithDefault<UserDialogs, HeadlessDialogs>();
}

UserDialogs &Dialogs()
{
    return SlotOf<UserDialogs>().Current();
}

void InstallDialogs(UserDialogs *dialogs)
{
    SlotOf<UserDialogs>().Install(dialogs);
}

void ShowMessage(const QString &text)
{
    Dialogs().ShowMessage(text, MessageIcon::None, QString());
}

} // namespace platform
