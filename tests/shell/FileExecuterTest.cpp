// The opener of the files that logbook items name: what it hands to the desktop and what it refuses.
#include "FileExecuter.h"

#include "platform/FileOpener.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Checks which paths FileExecuter passes on and what the user is told. Execute reaches the shared
// FileExecuter instance, while the fixture puts a recording opener in place of the desktop and
// scripted dialogs in place of message boxes, so a test reads both lists afterwards and no real
// program is needed. The two scoped members are declared after the objects they refer to and are
// therefore destroyed before them.
class FileExecuterTest : public ::testing::Test
{
protected:
    QString MakeFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file gets some content, and QFile closes it when the function returns.
        file.write("data");
        return path;
    }
    bool Execute(const QString &path)
    {
        return Varvik::SwToolkit::TSingleton<FileExecuter>::instance()->Execute(path);
    }

    QTemporaryDir m_dir;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_answering{m_dialogs};
    platform::RecordingFileOpener m_opener;
    platform::ScopedFileOpener m_scoped{m_opener};
};

TEST_F(FileExecuterTest, MediaFilesThatExistAreHandedToTheDesktopAsOnePath)
{
    // The names cover an extension in capitals and characters that a shell would act on; they have
    // to reach the opener unchanged, as one path each.
    const QStringList names{"reef.jpg", "Wreck Dive; rm -rf ~.JPEG", "shark.avi", "bubbles.mp3",
                            "$(touch x).wav"};
    QStringList expected;
    for (const QString &name : names) {
        const QString path = MakeFile(name);
        expected << QFileInfo(path).absoluteFilePath();
        EXPECT_TRUE(Execute(path)) << name.toStdString();
    }
    EXPECT_EQ(m_opener.opened, expected);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

TEST_F(FileExecuterTest, AnythingElseIsRefusedWithTheMessageAndStartsNothing)
{
    // A folder with a picture's extension: the name alone would pass, so the refusal has to come
    // from what it is.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.jpg"));
    const QString script = MakeFile(QStringLiteral("run.sh"));
    QFile::link(script, m_dir.filePath(QStringLiteral("disguised.jpg")));
    const QStringList paths{
        m_dir.filePath(QStringLiteral("missing.jpg")),
        script,
        MakeFile(QStringLiteral("launcher.desktop")),
        MakeFile(QStringLiteral("noextension")),
        MakeFile(QStringLiteral("picture.jpg.sh")),
        m_dir.filePath(QStringLiteral("folder.jpg")),
        QString(),
        QStringLiteral("   "),
    };
    for (const QString &path : paths)
        EXPECT_FALSE(Execute(path)) << path.toStdString();
    EXPECT_TRUE(m_opener.opened.isEmpty());
    // One message for each refused path, eight in all, including the empty and the blank one.
    EXPECT_EQ(m_dialogs.Messages(), QStringList(paths.size(), QStringLiteral("Could not open file!")));
}

TEST_F(FileExecuterTest, ADesktopThatRefusesTheFileShowsTheMessage)
{
    // Now the opener itself refuses. The file exists and has an accepted extension, so the false
    // result and the message can come only from that refusal.
    m_opener.accept = false;
    EXPECT_FALSE(Execute(MakeFile(QStringLiteral("reef.jpg"))));
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Could not open file!")});
}

} // namespace
