// Fixtures of the dive list and dive history tests.
#include "DiveListFixture.h"

#include "platform/TDateTime.h"

#include <ostream>

// Sets up a temporary logbook with one user for the page tests and writes rows into it. The Add
// helpers end in AddItem, which supplies the user and returns the new ITEMID. Rows written after
// the constructor opened the tree are reached through SelectInTree, which opens it again. This
// overload lets a failed comparison print a QString as readable text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
// Fixes the formats, so that expected texts such as 02.05.2007 do not depend on the machine.
platform::RegionalSettings PointSettings()
{
    platform::RegionalSettings settings;
    settings.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    settings.longTimeFormat = QStringLiteral("H:mm:ss");
    return settings;
}
} // namespace

LogbookPageTest::LogbookPageTest()
    : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
      m_installDialogs(m_dialogs), m_regional(PointSettings())
{
    m_data = std::make_unique<TNembo9Data>();
    EXPECT_TRUE(m_data->DatabaseReady());
    // From here on errors are collected, and the destructor fails the test if there were any.
    m_data->SetErrorReporter([this](const QString &text) { m_reports << text; });
    m_user = logbook::AddUserWithTree(*m_data, QStringLiteral("Diver"));
    m_data->AllDivesFolderId = m_user.allDives;
    logbook::OpenUserTree(*m_data, m_user.user);
}

LogbookPageTest::~LogbookPageTest()
{
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
}

int LogbookPageTest::AddItem(int type, const QString &name, int parent, const QVariantMap &more)
{
    return logbook::AddItem(*m_data, type, name, parent, m_user.user, more);
}

// A negative parent stands for the "All dives" folder. Duration goes into DISTANCE in seconds, and
// depths are in metres whatever unit is shown.
int LogbookPageTest::AddDive(const DiveRow &dive, int parent)
{
    return AddItem(ikDiveLog, dive.name, parent < 0 ? m_user.allDives : parent,
                   {{QStringLiteral("ICONID"), 3},
                    {QStringLiteral("STARTTIME"), TDateTime::FromQDateTime(dive.start).Val()},
                    {QStringLiteral("DISTANCE"), dive.seconds},
                    {QStringLiteral("D_CUSTOM9"), dive.maxDepth},
                    {QStringLiteral("D_CUSTOM10"), dive.meanDepth},
                    {QStringLiteral("I_CUSTOM1"), dive.gasMode},
                    {QStringLiteral("I_CUSTOM4"), dive.interval},
                    {QStringLiteral("B_CUSTOM2"), dive.ignored ? 1 : 0}});
}

int LogbookPageTest::AddFolder(const QString &name, int parent)
{
    return AddItem(ikFolder, name, parent < 0 ? m_user.myDives : parent, {{QStringLiteral("ICONID"), 2}});
}

int LogbookPageTest::AddShortcut(int target, int folder)
{
    // The target's ITEMID is kept in I_CUSTOM24, and the name is the same for each shortcut.
    return AddItem(ikShortcut, QStringLiteral("Shortcut"), folder,
                   {{QStringLiteral("ICONID"), 13}, {QStringLiteral("I_CUSTOM24"), target}});
}

void LogbookPageTest::SelectInTree(int itemId)
{
    logbook::OpenUserTree(*m_data, m_user.user);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), itemId, false, false))
        << "item " << itemId << " is not in the tree";
}
