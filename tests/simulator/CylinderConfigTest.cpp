// The predefined cylinders' file: the layout older programs read, both encodings, the unclosed root, and a
// writer that never leaves a truncated or overwritten read-only list.
#include "simulator/CylinderConfig.h"

#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sondrel
{
namespace
{

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any earlier content. The ASSERT leaves this helper alone, so a test whose file could
// not be opened is marked failed but runs on.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class CylinderConfigTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    platform::ScriptedDialogs m_dialogs;
    // Declared after m_dialogs and therefore destroyed before it, so the installed dialogs never
    // outlive the object they refer to.
    platform::ScopedDialogs m_scoped{m_dialogs};
    QString Path() const { return m_dir.filePath(QStringLiteral("config.xml")); }
};

TEST_F(CylinderConfigTest, WritesTheLayoutWithEntitiesAndReadsItBack)
{
    const std::vector<ConfigCylinder> rows = {
        {QStringLiteral("Bob's <twin> & \"deco\""), QStringLiteral("12"), QStringLiteral("liters"),
         QStringLiteral("200")},
        {QStringLiteral("Caf\u00e9 80"), QStringLiteral("80.5"), QStringLiteral("cu ft"),
         QStringLiteral("207")},
    };
    ASSERT_EQ(WriteConfigCylinders(Path(), rows), ConfigWriteResult::Written);
    // The bytes are compared whole because the layout itself is the rule: CRLF line ends,
    // single-quoted attributes, an explicit closing tag for each cylinder, and an opening xml tag
    // that is not closed. The accented letter is the single byte E9, not the two bytes of UTF-8.
    EXPECT_EQ(ReadAll(Path()),
              QByteArray("<xml>\r\n<CONFIG>\r\n"
                         "  <CYLINDER name='Bob&apos;s &lt;twin&gt; &amp; &quot;deco&quot;' size='12' "
                         "units='liters' press='200'></CYLINDER>\r\n"
                         "  <CYLINDER name='Caf\xe9 80' size='80.5' units='cu ft' press='207'></CYLINDER>\r\n"
                         "</CONFIG>\r\n"));
    EXPECT_EQ(ReadConfigCylinders(Path()), rows);
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(CylinderConfigTest, TabsAndLineBreaksInANameComeBackAsTheyWere)
{
    const std::vector<ConfigCylinder> rows = {
        {QStringLiteral("Twin\t7"), QStringLiteral("14"), QString(), QStringLiteral("200")},
        {QStringLiteral("Deco\r\nstage"), QStringLiteral("7"), QString(), QStringLiteral("200")},
    };
    ASSERT_EQ(WriteConfigCylinders(Path(), rows), ConfigWriteResult::Written);
    // An XML parser turns a raw tab or line break inside an attribute into a space, so these
    // characters survive only as numeric references; the tab, character 9, becomes &#9;.
    EXPECT_TRUE(ReadAll(Path()).contains("name='Twin&#9;7'"));
    EXPECT_EQ(ReadConfigCylinders(Path()), rows);
}

TEST_F(CylinderConfigTest, ReadsTheOriginalFormAndUtf8AndSkipsOtherElements)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        std::vector<ConfigCylinder> expected;
    };
    // The first two cases hold the same name in different bytes. E4 followed by a plain letter is
    // not valid UTF-8 and must be read as Windows-1252, while C3 A4 is the UTF-8 form of that
    // letter. The third case accepts a cylinder only as a direct child of CONFIG, so of its four
    // elements just the one named 'in' is listed.
    const std::vector<Case> cases = {
        {"Windows-1252, unclosed root, empty units",
         "<xml>\r\n<CONFIG>\r\n  <CYLINDER name='Fl\xe4sche' size='10' units='' press='300'></CYLINDER>\r\n"
         "</CONFIG>\r\n",
         {{QStringLiteral("Fl\u00e4sche"), QStringLiteral("10"), QString(), QStringLiteral("300")}}},
        {"UTF-8 and a missing units attribute",
         "<xml><CONFIG><CYLINDER name='Fl\xc3\xa4sche' size='7' press='232'/></CONFIG></xml>",
         {{QStringLiteral("Fl\u00e4sche"), QStringLiteral("7"), QString(), QStringLiteral("232")}}},
        {"cylinders outside CONFIG and nested deeper are not listed",
         "<xml><CYLINDER name='out'/><CONFIG><OTHER><CYLINDER name='deep'/></OTHER>"
         "<CYLINDER name='in' size='1' units='cu ft' press='2'/></CONFIG><CYLINDER name='after'/>",
         {{QStringLiteral("in"), QStringLiteral("1"), QStringLiteral("cu ft"), QStringLiteral("2")}}},
        {"not XML at all", "garbage < & >", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(Path(), c.bytes);
        EXPECT_EQ(ReadConfigCylinders(Path()), c.expected);
    }
    // A missing file gives an empty list, the same result as unreadable content.
    EXPECT_TRUE(ReadConfigCylinders(m_dir.filePath(QStringLiteral("missing.xml"))).empty());
}

TEST_F(CylinderConfigTest, ACharacterOutsideTheCodePageStaysAsAReference)
{
    const std::vector<ConfigCylinder> rows = {{QStringLiteral("\u0141\u00f3d\u017a"), QStringLiteral("12"),
                                               QStringLiteral("liters"), QStringLiteral("200")}};
    ASSERT_EQ(WriteConfigCylinders(Path(), rows), ConfigWriteResult::Written);
    // The first letter is U+0141, decimal 321, and the last is U+017A, decimal 378; neither exists
    // in the code page, so both become references, while U+00F3 is written as the byte F3. The
    // literal is split after that byte because the following d is a hex digit and would be taken
    // into the escape.
    EXPECT_TRUE(ReadAll(Path()).contains("name='&#321;\xf3"
                                         "d&#378;'"));
    EXPECT_EQ(ReadConfigCylinders(Path()), rows);
}

TEST_F(CylinderConfigTest, AReadOnlyFileIsNotWritten)
{
    const QByteArray old = "<xml>\r\n<CONFIG>\r\n</CONFIG>\r\n";
    WriteAll(Path(), old);
    // Takes away the write permission and leaves reading possible, so the content can still be
    // compared afterwards.
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_EQ(
        WriteConfigCylinders(Path(), {{QStringLiteral("x"), QStringLiteral("1"), {}, QStringLiteral("1")}}),
        ConfigWriteResult::ReadOnly);
    EXPECT_EQ(ReadAll(Path()), old);
    // One message naming the full path is expected, and the result differs from Failed, so a
    // caller can tell a protected file from a write that went wrong.
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].text,
              QStringLiteral("Cannot save settings:\n") + Path() + QStringLiteral(" is read-only.\n"));
}

TEST_F(CylinderConfigTest, AFailedWriteReportsAndLeavesNothingHalfWritten)
{
    const QByteArray old = "<xml>\r\n<CONFIG>\r\n  <CYLINDER name='keep' size='12' units='liters' "
                           "press='200'></CYLINDER>\r\n</CONFIG>\r\n";
    WriteAll(Path(), old);
    // A name in place of the file that cannot be replaced (a folder holding a file), and a folder that
    // does not exist.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    // The inner folder keeps the blocked one from being empty, so it can be neither opened as a
    // file nor simply removed and replaced by one.
    QDir().mkpath(blocked + QStringLiteral("/inner"));
    for (const QString &target : {blocked, m_dir.filePath(QStringLiteral("none/config.xml"))}) {
        SCOPED_TRACE(target.toStdString());
        // Both targets must bring up their own single message, so the one from the previous target
        // is dropped first.
        m_dialogs.Clear();
        EXPECT_EQ(WriteConfigCylinders(target, {}), ConfigWriteResult::Failed);
        ASSERT_EQ(m_dialogs.Calls().size(), 1u);
        EXPECT_EQ(m_dialogs.Calls()[0].text, QStringLiteral("Can't open then file "));
        EXPECT_EQ(m_dialogs.Calls()[0].caption, QStringLiteral("File Error"));
        EXPECT_EQ(m_dialogs.Calls()[0].buttons, platform::DialogButtons::OkCancel);
    }
    // The failed write must not have cleared the way by deleting what stood under the target's
    // name.
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inner")).isDir());
    // Only plain files are listed, so a temporary file left behind by the writer would show up
    // here beside config.xml.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.xml")});
    EXPECT_EQ(ReadAll(Path()), old);
}

TEST_F(CylinderConfigTest, PathsFollowTheDataFolderAndTheShippedFile)
{
    const QString program = m_dir.filePath(QStringLiteral("program"));
    const QString user = m_dir.filePath(QStringLiteral("user"));
    QDir().mkpath(program);
    QDir().mkpath(user);
    // In the portable layout the program folder serves for both reading and writing, so the two
    // paths are equal.
    auto folders = platform::ProgramFolders::InFolder(program, QStringLiteral("Sondrel"));
    platform::ScopedFolders portable(folders);
    EXPECT_EQ(ConfigWritePath(), program + QStringLiteral("/config.xml"));
    EXPECT_EQ(ConfigReadPath(), program + QStringLiteral("/config.xml"));

    // An installed program: the writer goes to the user's folder; the shipped list is read until the user
    // saved one.
    folders.userDataFolder = user;
    folders.dataFolder = user;
    // Installed on top of the portable folders, which remain in scope until the test ends.
    platform::ScopedFolders installed(folders);
    EXPECT_EQ(ConfigWritePath(), user + QStringLiteral("/config.xml"));
    // The user's folder has no config.xml yet, so reading falls back to the program folder
    // although writing already points to the user's.
    EXPECT_EQ(ConfigReadPath(), program + QStringLiteral("/config.xml"));
    // Five bytes without a single cylinder are enough to switch the read path: it depends on the
    // file being there, not on what it lists.
    WriteAll(user + QStringLiteral("/config.xml"), "<xml>");
    EXPECT_EQ(ConfigReadPath(), user + QStringLiteral("/config.xml"));
}

} // namespace
} // namespace sondrel
