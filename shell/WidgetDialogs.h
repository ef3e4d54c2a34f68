// The dialog interface answered on the screen: message boxes, questions, text and password input and the
// file-open dialog as Qt's standard dialogs. The logbook program installs one at start-up; tests keep the
// scripted double instead.
#pragma once

#include "platform/UserDialogs.h"

#include <memory>

class QWidget;

class TWidgetDialogs : public platform::UserDialogs
{
public:
    TWidgetDialogs();
    ~TWidgetDialogs() override;

    void ShowMessage(const QString &text, platform::MessageIcon icon, const QString &caption) override;
    platform::DialogAnswer AskQuestion(const QString &text, platform::DialogButtons buttons,
                                       platform::MessageIcon icon, const QString &caption) override;
    std::optional<QString> InputText(const QString &caption, const QString &prompt,
                                     const QString &defaultText, bool hidden) override;
    std::optional<QString> OpenFileName(const platform::FileOpenRequest &request) override;
    std::optional<platform::FileSaveAnswer> SaveFileName(const platform::FileSaveRequest &request) override;
    // A small window with the reason, in front of the others, painted at once: the waiting code runs no
    // events until EndWait.
    void BeginWait(const QString &reason) override;
    void EndWait() override;
    QWidget *WaitWindow() const { return m_wait.get(); }

    // The class library's filter "Text (*.txt)|*.txt|All|*.*" in Qt's form "Text (*.txt);;All (*.*)".
    static QString QtFilter(const QString &classLibraryFilter);
    // "*.VKB" as "*.[vV][kK][bB]": the class library matched extensions in any letter case.
    static QString AnyCasePatterns(const QString &patterns);
    // The filter with every pattern (the odd parts) made to match in any letter case.
    static QString AnyCaseFilter(const QString &classLibraryFilter);

private:
    std::unique_ptr<QWidget> m_wait;
};
