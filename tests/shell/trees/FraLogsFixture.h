// The logbook tree panel's test fixture: a user's logbook with dive logs, a folder of shortcuts, a
// picture, a site, gear, an ignored log and another user's log, the panel bound to it, and an owner that
// records the panel's notifications.
#pragma once

#include "DataAwareModel.h"
#include "FraLogs.h"
#include "TreeFixture.h"

#include "LogbookFixture.h"
#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "platform/ClassLibraryErrors.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QToolButton>

// One notification as the owner received it. The defaulted comparison lets a test check a whole
// vector of them at once, including their order and number.
struct Notified {
    unsigned int code;
    int a, b;
    bool operator==(const Notified &) const = default;
};
// Lets GoogleTest print the values when such a comparison fails.
inline std::ostream &operator<<(std::ostream &out, const Notified &n)
{
    return out << "{" << n.code << ", " << n.a << ", " << n.b << "}";
}

class RecordingOwner : public MNotifier
{
public:
    void Notify(QObject *, const unsigned int code, const int a, const int b) override
    {
        // The sender is dropped; the entries stay in order of arrival until a test clears them.
        calls.push_back({code, a, b});
    }
    std::vector<Notified> calls;
};

// Gives dates as day numbers, so a higher argument is a later dive and neighbouring values are
// exactly one day apart.
inline double Day(int d)
{
    return 45000 + d;
}

class FraLogsTest : public ::testing::Test
{
protected:
    FraLogsTest()
        : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
          m_installDialogs(m_dialogs), m_regional(platform::RegionalSettings{})
    {
        // Created in the body, after the initialisers have put the folders, scripted dialogs and
        // regional settings in place.
        m_db = std::make_unique<TNembo9Data>();
        m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna"));
        m_other = logbook::AddUserWithTree(*m_db, QStringLiteral("Other"));
        logbook::AddDiveLog(*m_db, m_other, QStringLiteral("Not mine"), 1, Day(0));
        m_log1 = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Blue Hole"), 1, Day(1));
        // Dive 3 is added before dive 2 on purpose of order: tests that expect dive order cannot
        // pass on insertion order alone.
        m_log3 = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Wreck"), 3, Day(3));
        m_log2 = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Canyon"), 2, Day(2));
        m_trip = logbook::AddItem(*m_db, ikFolder, QStringLiteral("Red Sea 2023"), m_user.myDives,
                                  m_user.user, {{QStringLiteral("ICONID"), 2}});
        // "Canyon" goes in before "Blue Hole" although it starts a day later. Each shortcut has
        // the title and start time of the log it points to.
        for (int log : {m_log2, m_log1})
            logbook::AddItem(*m_db, ikShortcut,
                             log == m_log1 ? QStringLiteral("Blue Hole") : QStringLiteral("Canyon"), m_trip,
                             m_user.user,
                             {{QStringLiteral("ICONID"), 13},
                              {QStringLiteral("I_CUSTOM24"), log},
                              {QStringLiteral("STARTTIME"), Day(log == m_log1 ? 1 : 2)}});
        m_picture = logbook::AddItem(
            *m_db, ikPicture, QStringLiteral("Turtle.jpg"), m_log3, m_user.user,
            {{QStringLiteral("ICONID"), 7}, {QStringLiteral("NOTES"), QStringLiteral("/x.jpg")}});
        logbook::AddItem(*m_db, ikSite, QStringLiteral("North Wall"), m_user.locations, m_user.user,
                         {{QStringLiteral("ICONID"), 8}});
        logbook::AddItem(*m_db, ikGear, QStringLiteral("Drysuit"), m_user.diveGear, m_user.user,
                         {{QStringLiteral("ICONID"), 5}});
        logbook::AddItem(*m_db, ikDiveLog, QStringLiteral("Ignored"), m_user.allDives, m_user.user,
                         {{QStringLiteral("ICONID"), 3}, {QStringLiteral("B_CUSTOM2"), true}});
        // A failure here is reported but does not stop the construction, so the panel is still
        // built.
        EXPECT_EQ(m_db->CreateItems(m_user.user), 0);
        m_panel = std::make_unique<TfraLogs>(nullptr);
        m_panel->resize(260, 420);
        m_panel->show();
        // Binding comes after the rows are in, so the panel's first load already shows them.
        m_panel->SetDB(m_db.get(), &m_owner);
        Tree().expandAll();
        // Anything asked during the set-up is forgotten, so a test counts only its own dialogs.
        m_dialogs.Clear();
    }
    ~FraLogsTest() override
    {
        // Checked after every test: a message that a test did not clear makes it fail, and its
        // text is printed.
        EXPECT_TRUE(m_dialogs.Messages().isEmpty())
            << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
        // The panel works on a plain pointer to the data module, so it has to go first.
        m_panel.reset();
        m_db.reset();
    }
    TTreeList &Tree() { return *m_panel->LogbookTree->GetTreeList(); }
    const QAbstractItemModel &Model() { return *Tree().model(); }
    // Searches by title, below the given node or from the root by default. Titles can occur twice,
    // as a log and its shortcut do, so pass the parent where that matters.
    QModelIndex Node(const QString &title, const QModelIndex &below = {})
    {
        return Find(Model(), title, below);
    }
    QModelIndex Node(int itemId) { return m_panel->LogbookTree->Model()->IndexOfKey(itemId); }
    // Runs the timer's step directly, so a test need not wait for it.
    void Tick() { m_panel->LogbookTree->SelectionTimerTick(); }
    QString Children(int itemId) { return Outline(Model(), Node(itemId)); }
    void Publish(int action)
    {
        TQZActionData data{action};
        GetActionPublisherLock();
        GetActionPublisher()->update(TQZActionEvent(data));
    }

    // The declaration order matters: the folders are set up from this directory and the dialogs
    // are installed from m_dialogs, so both sources must be constructed earlier and destroyed
    // later than their users.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TNembo9Data> m_db;
    logbook::UserTree m_user, m_other;
    int m_log1, m_log2, m_log3, m_trip, m_picture;
    RecordingOwner m_owner;
    std::unique_ptr<TfraLogs> m_panel;
};
