// Fixtures of the dive list and dive history tests: a real logbook (the data module on a new file in a
// temporary folder that also holds the program's INI file), a user with the default folders, dives and
// other items written straight into ITEMS, the user's tree data set, and an owner that records what the
// pages ask of it.
#pragma once

#include "LogbookFixture.h"
#include "Notifier.h"

#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

void PrintTo(const QString &text, std::ostream *out);

// Wraps every text the program translates in <...>, so that a test sees which texts followed a language
// change (the catalogue's texts stay as they are).
class WrappingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
    }
};

struct Notification {
    unsigned int code;
    int a, b;
};

class RecordingOwner : public MNotifier
{
public:
    void Notify(QObject *, const unsigned int code, const int a, const int b) override
    {
        notifications.push_back({code, a, b});
    }
    std::vector<Notification> notifications;
};

// A dive as the tests write it: the other columns of a dive log stay empty.
struct DiveRow {
    QString name;
    QDateTime start;
    int seconds = 0;
    double maxDepth = 0;
    double meanDepth = 0;
    int gasMode = 0;
    bool ignored = false;
    int interval = 20;
};

class LogbookPageTest : public ::testing::Test
{
protected:
    LogbookPageTest();
    ~LogbookPageTest() override;

    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // A dive log of the user under the parent (the "All dives" folder when -1); its ITEMID.
    int AddDive(const DiveRow &dive, int parent = -1);
    int AddFolder(const QString &name, int parent = -1);
    int AddItem(int type, const QString &name, int parent, const QVariantMap &more = {});
    int AddShortcut(int target, int folder);
    // Opens the user's tree data set again and stands it on the item, as the logbook tree does when the
    // item is selected.
    void SelectInTree(int itemId);
    static QDateTime At(int year, int month, int day, int hour = 10, int minute = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }

    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TNembo9Data> m_data;
    logbook::UserTree m_user;
    QStringList m_reports;
};
