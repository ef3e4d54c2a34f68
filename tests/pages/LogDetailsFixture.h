// The fixture of the log details page's tests: a program folder of its own (INI file and logbook), the
// dialogs scripted, the regional settings fixed, the logbook users Anna (logged in) and Other, and the
// page on Anna's data module, shown offscreen.
#pragma once

#include "TfraLogDetails.h"

#include "LogbookFixture.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The scripted dialogs, also keeping the start text of every input box.
class InputRecorder : public platform::ScriptedDialogs
{
public:
    std::optional<QString> InputText(const QString &caption, const QString &prompt,
                                     const QString &defaultText, bool hidden) override;
    QStringList startTexts;
};

class LogDetailsFixture : public ::testing::Test
{
protected:
    static constexpr double kStart = 45000.5; // 15 March 2023, 12:00

    LogDetailsFixture();
    ~LogDetailsFixture() override;

    // Reads the tree again after rows were written straight into the tables, as the log-in left it.
    void ReadTree() { m_data->RefreshDataSet1(m_data->TreeSlot); }
    QVariant Stored(int itemId, const char *column)
    {
        return logbook::ItemValue(*m_data, itemId, QString::fromLatin1(column));
    }
    // The message boxes shown so far, for a failure's description.
    std::string Messages() const { return m_dialogs.Messages().join('\n').toStdString(); }

    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    InputRecorder m_dialogs;
    platform::ScopedDialogs m_answering;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TNembo9Data> m_data;
    logbook::UserTree m_user, m_other;
    std::unique_ptr<TfraLogDetails> m_page;
};
