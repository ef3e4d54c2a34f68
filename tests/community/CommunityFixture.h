// Fixture of the community client's tests: a program folder of its own with the INI file pointing at a
// loopback service, the platform's dialogs scripted, the resident message dialog answered and recorded,
// and Qt's own messages captured (no password may ever reach a log); on top of it a logbook user with a
// community account and a connection on the user's data module.
#pragma once

#include "LoopbackService.h"
#include "community/TQZVSConnection.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class TfrmAsk;

// Answers every message of the resident TfrmAsk with OK and keeps its texts.
class AskRecorder : public QObject
{
public:
    AskRecorder();
    ~AskRecorder() override;
    QStringList texts;
    QStringList captions;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmAsk *m_dialog;
};

class CommunityTest : public testing::Test
{
protected:
    CommunityTest();
    ~CommunityTest() override;

    TIniFile Ini() const { return TIniFile(platform::IniFilePath()); }
    void Set(const QString &key, const QString &value);
    // AddressType 3 with the service's address, replies awaited 10 s at most.
    void PointAt(const loopback::LoopbackService &target);
    QString ProgramFolder() const { return m_folder.path(); }
    // Every file below the folder with its size, to see what a request left behind.
    static QStringList FilesIn(const QString &folder);
    // True when any file below the folder or any captured Qt message holds the text.
    bool Leaked(const QByteArray &secret) const;

    QTemporaryDir m_folder;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_answering{m_dialogs};
    AskRecorder m_asks;
    loopback::LoopbackService m_service;
};

// Counts the wait forms that were shown anywhere in the application.
class WaitFormWatcher : public QObject
{
public:
    WaitFormWatcher();
    ~WaitFormWatcher() override;
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Presses Cancel on the connection's wait form once the service holds this many requests, as a diver
// would while the last of them waits; clicks once.
class CancelWhenReceived : public QObject
{
public:
    CancelWhenReceived(const TQZVSConnection &connection, const loopback::LoopbackService &service,
                       int requests);
    int clicks = 0;

private:
    QTimer m_poll;
};

// The logbook user "Anna" with the community account "anna.reef", and a connection on her data module
// whose list entries land in m_entries.
class ConnectionTest : public CommunityTest
{
protected:
    ConnectionTest();
    ~ConnectionTest() override;

    void SetAccount(const QString &name, const QString &password);
    void Answer(const QString &message, const QByteArray &document)
    {
        m_service.SetReply(message, loopback::DocumentReply(document));
    }
    static QByteArray Error(const QString &message, const QString &number, const QString &text)
    {
        return loopback::HeaderDocument(message, number, text);
    }
    // A reply with HTTP status 500: the post fails.
    static loopback::Reply ServerError()
    {
        loopback::Reply reply;
        reply.fault = loopback::Fault::ServerError;
        return reply;
    }

    std::unique_ptr<TNembo9Data> m_data;
    int m_user = -1;
    std::unique_ptr<TQZVSConnection> m_connection;
    std::vector<DownloadedListItems> m_entries;
};

// The message box text of a failed post: the reason, ".\n" and text 600.
QString NetworkFailure(const QString &reason);
