// The dialog interface in force and its headless default.
#include "platform/UserDialogs.h"

#include <QtGlobal>

namespace platform
{

namespace
{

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
        return buttons == DialogButtons::YesNo ? DialogAnswer::No : DialogAnswer::Cancel;
    }
    std::optional<QString> InputText(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    std::optional<QString> OpenFileName(const FileOpenRequest &) override { return std::nullopt; }
};

HeadlessDialogs g_headless;
UserDialogs *g_current = &g_headless;

} // namespace

UserDialogs &Dialogs()
{
    return *g_current;
}

void InstallDialogs(UserDialogs *dialogs)
{
    g_current = dialogs != nullptr ? dialogs : &g_headless;
}

ScopedDialogs::ScopedDialogs(UserDialogs &dialogs) : m_previous(g_current)
{
    g_current = &dialogs;
}

ScopedDialogs::~ScopedDialogs()
{
    g_current = m_previous;
}

void ShowMessage(const QString &text)
{
    Dialogs().ShowMessage(text, MessageIcon::None, QString());
}

} // namespace platform
