// Test fixture of the main window, the login dialog and the start-up: a logbook folder of its own (the
// data module creates a new SQLite logbook there on first use), scripted answers for the boxes of the
// platform's dialog interface, and helpers that answer the modal login dialog while it runs.
#pragma once

#include "Login.h"
#include "Main.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class ShellFixture : public testing::Test
{
protected:
    ShellFixture();
    ~ShellFixture() override;

    // The main window (the data module opens or creates the logbook) and the resident login dialog.
    void CreateForms();
    // Frees the login dialog and the main window, as the end of the program does.
    void FreeForms();
    // Closes the main window as the user does and frees the forms.
    void CloseAndFree();

    TIniFile Ini() const { return TIniFile(platform::IniFilePath()); }
    // A user of the logbook with that password; its ITEMID.
    int AddUser(const QString &name, const QString &password);

    // Runs the answer inside the login dialog's modal loop once the dialog is shown.
    void WhenLoginShown(std::function<void(TfrmLogin &)> answer);
    // Remembers the user in the INI file, so that no login dialog runs, shows the main window and waits
    // for its first activation.
    void ShowRemembering(int userId);
    // Chooses the user, types the password and presses Login.
    static void LogIn(TfrmLogin &login, int userId, const QString &password);

    QTemporaryDir folder;
    platform::ScopedFolders folders;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering{dialogs};
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TfrmLogin> login;
    // Pending answers end with the test.
    std::unique_ptr<QObject> answers = std::make_unique<QObject>();
};
