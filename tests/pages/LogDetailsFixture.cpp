// The fixture of the log details page's tests (see the header).
#include "LogDetailsFixture.h"

std::optional<QString> InputRecorder::InputText(const QString &caption, const QString &prompt,
                                                const QString &defaultText, bool hidden)
{
    // Kept before the base class gives its scripted answer, so the start text is recorded even
    // when the box is cancelled.
    startTexts << defaultText;
    return ScriptedDialogs::InputText(caption, prompt, defaultText, hidden);
}

LogDetailsFixture::LogDetailsFixture()
    : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
      m_answering(m_dialogs), m_regional(platform::RegionalSettings{})
{
    m_data = std::make_unique<TNembo9Data>();
    m_user = logbook::AddUserWithTree(*m_data, QStringLiteral("Anna"));
    m_other = logbook::AddUserWithTree(*m_data, QStringLiteral("Other"));
    EXPECT_EQ(m_data->CreateItems(m_user.user), 0);
    m_page = std::make_unique<TfraLogDetails>();
    m_page->resize(900, 420);
    m_page->SetDB(m_data.get());
    m_page->show();
}

LogDetailsFixture::~LogDetailsFixture()
{
    // SetDB gave the page a bare pointer to the data module, so the page has to go first. Both go
    // before the members that redirect the folders and dialogs are undone.
    m_page.reset();
    m_data.reset();
}
