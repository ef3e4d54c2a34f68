// INI files with the class library's semantics.
#include "platform/IniFile.h"
#include "platform/RegionalSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Puts exact bytes into an INI file in a temporary folder, runs TIniFile on the same path, and
// compares the values it reads and the bytes it leaves. The fixture's helpers bypass TIniFile, so
// parsing and writing are each checked against raw content. Every test gets its own folder and
// starts without an INI file until it writes one.
class IniFileTest : public ::testing::Test
{
protected:
    // Opening for writing truncates, and without text mode the line ends reach the disk as given.
    // The local QFile closes on return, so the content is complete before a TIniFile looks at it.
    QString Write(const QByteArray &content)
    {
        QFile f(m_path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return m_path;
    }
    // A file that can't be opened gives an empty array, the same as an empty file.
    QByteArray Read() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    // Initialised from m_dir, so it has to stay declared after it.
    QString m_path = m_dir.path() + QStringLiteral("/QZ.ini");
};

TEST_F(IniFileTest, SectionsAndKeysIgnoreCaseAndValuesStayRaw)
{
    Write("; settings\r\n[Print Settings]\r\nMargins = 10, 20 ,30\r\nPath=C:\\Logs\\my "
          "dives\r\n[Units]\r\nDepth_5=1\r\n");
    TIniFile ini(m_path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("print settings"), QStringLiteral("MARGINS"), QString()),
              QStringLiteral("10, 20 ,30"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Print Settings"), QStringLiteral("path"), QString()),
              QStringLiteral("C:\\Logs\\my dives"));
    // Margins exists only under [Print Settings]; a lookup doesn't cross into another section.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Units"), QStringLiteral("Margins"), QStringLiteral("none")),
              QStringLiteral("none"));
    // The section is matched without case, but names come back as the file spells them.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("UNITS")), QStringList{QStringLiteral("Depth_5")});
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Print Settings", "Units"}));
}

TEST_F(IniFileTest, NumbersAndBooleansReadJunkAsTheDefault)
{
    // C is hexadecimal in the Pascal form: $1F is 1 * 16 + 15 = 31.
    Write("[S]\nA=12\nB=junk\nC=$1F\nD=0\nE=-3\nF=2.5\nG=\n");
    TIniFile ini(m_path);
    struct Case {
        const char *key;
        int integer;
        bool boolean;
    };
    // An integer that doesn't parse as a whole, such as 2.5 or the empty G, gives 99. The boolean
    // default is true, so only D can show that a stored number was really used.
    for (const Case &c :
         {Case{"A", 12, true}, Case{"B", 99, true}, Case{"C", 31, true}, Case{"D", 0, false},
          Case{"E", -3, true}, Case{"F", 99, true}, Case{"G", 99, true}, Case{"missing", 99, true}}) {
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QString::fromLatin1(c.key), 99), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QString::fromLatin1(c.key), true), c.boolean) << c.key;
    }
    platform::RegionalSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    platform::ScopedRegional regional(comma);
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), 7.0), 7.0); // not the regional form
    // The write replaces the point form with "2,5", which the same regional settings then read
    // back as 2.5.
    ini.WriteFloat(QStringLiteral("S"), QStringLiteral("F"), 2.5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("F"), QString()), QStringLiteral("2,5"));
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), 7.0), 2.5);
}

TEST_F(IniFileTest, WritesGoToTheFileAtOnceAndKeepEverythingElse)
{
    Write("; keep me\n[Settings]\nDatabase=old.mdb\n\n[Chart]\nShowTemp=1\n");
    TIniFile writer(m_path);
    // A second object on the same path reads before and after the writes, so content kept from its
    // first read would show up as old.mdb.
    TIniFile reader(m_path);
    EXPECT_EQ(reader.ReadString(QStringLiteral("Settings"), QStringLiteral("Database"), QString()),
              QStringLiteral("old.mdb"));
    ASSERT_TRUE(writer.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("database"),
                                   QStringLiteral("new.mdb")));
    ASSERT_TRUE(writer.WriteBool(QStringLiteral("Settings"), QStringLiteral("Remember"), true));
    ASSERT_TRUE(writer.WriteInteger(QStringLiteral("FormSize"), QStringLiteral("Width"), 800));
    EXPECT_EQ(reader.ReadString(QStringLiteral("Settings"), QStringLiteral("Database"), QString()),
              QStringLiteral("new.mdb"));
    // The LF input comes back with CRLF throughout. Remember joins the end of its section, before
    // the blank line, and the unknown section FormSize is appended with its own header.
    EXPECT_EQ(Read(),
              QByteArray("; keep me\r\n[Settings]\r\nDatabase=new.mdb\r\nRemember=1\r\n\r\n[Chart]\r\n"
                         "ShowTemp=1\r\n[FormSize]\r\nWidth=800\r\n"));
    ASSERT_TRUE(writer.DeleteKey(QStringLiteral("settings"), QStringLiteral("REMEMBER")));
    ASSERT_TRUE(writer.EraseSection(QStringLiteral("chart")));
    EXPECT_FALSE(reader.SectionExists(QStringLiteral("Chart")));
    EXPECT_FALSE(reader.ValueExists(QStringLiteral("Settings"), QStringLiteral("Remember")));
    EXPECT_TRUE(reader.ValueExists(QStringLiteral("Settings"), QStringLiteral("Database")));
}

TEST_F(IniFileTest, AMissingFileReadsDefaultsAndIsMadeByTheFirstWrite)
{
    TIniFile ini(m_path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Units"), QStringLiteral("Depth_1"), 1), 1);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Units"), QStringLiteral("Depth_1"), QStringLiteral("0")));
    EXPECT_EQ(Read(), QByteArray("[Units]\r\nDepth_1=0\r\n"));
    // The parent folders don't exist: the write reports false, and a read still falls back to its
    // default.
    TIniFile unwritable(m_dir.path() + QStringLiteral("/no/such/folder/QZ.ini"));
    EXPECT_FALSE(unwritable.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
    EXPECT_EQ(unwritable.ReadString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("d")),
              QStringLiteral("d"));
}
