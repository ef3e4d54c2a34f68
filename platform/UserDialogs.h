// The one interface through which code below the forms asks the user: message boxes, questions, text and
// password input, and the file-open dialog. The shell installs the widget implementation; tests install a
// ScriptedDialogs; without either, a headless default logs messages and answers every question with its
// cancelling answer, so nothing below the forms ever blocks on a screen. Like every platform service the
// dialogs belong to the main thread (ReplaceableService.h).
#pragma once

#include "platform/ReplaceableService.h"

#include <QString>
#include <optional>

namespace platform
{

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DialogAnswer { Ok, Cancel, Yes, No };

struct FileOpenRequest {
    QString title;
    QString initialFolder;
    QString filter;           // class-library form: "Varvik database (*.mdb)|*.mdb"
    QString defaultExtension; // ".mdb"
};

// The save dialog with the class library's options: the chosen filter (1-based, as the class library
// counts; 0 picks the first), its patterns matched in any letter case, the default extension appended
// to a name without one, and the overwrite prompt for an existing file.
struct FileSaveRequest {
    QString title;
    QString initialFolder;
    QString fileName;
    QString filter; // "Archive (.VKB)|*.VKB|Table (CSV)|*.CSV"
    int filterIndex = 0;
    QString defaultExtension; // "VKB"
    bool overwritePrompt = true;
};

struct FileSaveAnswer {
    QString fileName; // with its full path
    int filterIndex = 1;
};

class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    virtual void ShowMessage(const QString &text, MessageIcon icon, const QString &caption) = 0;
    virtual DialogAnswer AskQuestion(const QString &text, DialogButtons buttons, MessageIcon icon,
                                     const QString &caption) = 0;
    // No value for Cancel. hidden masks the typed text (passwords).
    virtual std::optional<QString> InputText(const QString &caption, const QString &prompt,
                                             const QString &defaultText, bool hidden) = 0;
    // No value for Cancel.
    virtual std::optional<QString> OpenFileName(const FileOpenRequest &request) = 0;
    // No value for Cancel. Implementations without a save dialog answer Cancel.
    virtual std::optional<FileSaveAnswer> SaveFileName(const FileSaveRequest &) { return std::nullopt; }
    // A wait for something another program holds: a window with the reason from BeginWait to EndWait,
    // which the waiting code calls in pairs. The wait runs no user input meanwhile; implementations
    // without a screen show nothing.
    virtual void BeginWait(const QString &) {}
    virtual void EndWait() {}
};

// The implementation in force (never null).
UserDialogs &Dialogs();
// Installs an implementation that the caller keeps alive; nullptr restores the headless default.
void InstallDialogs(UserDialogs *dialogs);

template <> ServiceSlot<UserDialogs> &SlotOf<UserDialogs>();
using ScopedDialogs = ScopedService<UserDialogs>;

// The class library's ShowMessage: a plain message box with OK.
void ShowMessage(const QString &text);

} // namespace platform
