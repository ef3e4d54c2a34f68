// The program log: one line per object, CR LF endings, and rotation past 500 KB.
#include "DatastoreTestSupport.h"

#include "datastore/TLog.h"

#include <QFile>
#include <QRegularExpression>

// Checks the log through the files it leaves on disk: each test writes by way of TLog and reads
// back QZ.log or its numbered siblings. Fill sets a starting size, so one further line can land on
// either side of the 512000-byte limit. Several tests end the log object in an inner scope before
// they look at the result.
class TLogTest : public DatastoreTest
{
protected:
    QString LogPath() const { return Path(QStringLiteral("QZ.log")); }
    QByteArray Read(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Fill(qint64 size) const
    {
        QFile f(LogPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
};

TEST_F(TLogTest, EachObjectWritesOneTimeStampedLineEndedByCrLf)
{
    {
        TLog log(QStringLiteral("first"));
    }
    {
        // Braces are needed here: with parentheses this line would declare a function and no log
        // object would exist.
        TLog log{QString()};
    }
    QByteArray text = Read(LogPath());
    // Two lines that both end in LF split into three pieces, the last one empty.
    QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}( \\d{1,2}:\\d\\d:\\d\\d)? first\\r$"))
                    .match(QString::fromUtf8(lines[0]))
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" \r")); // an empty message still has its time stamp and blank
}

TEST_F(TLogTest, ALogPastTheLimitIsRenamedToTheNextFreeNumber)
{
    // The message has 31 characters, so with CR LF it brings the file to at least 512023 bytes.
    Fill(511990);
    // The temporary QFile creates an empty file and closes it at the end of the statement, which
    // takes numbers 1 and 2.
    QFile(Path(QStringLiteral("QZ_0001.log"))).open(QIODevice::WriteOnly);
    QFile(Path(QStringLiteral("QZ_0002.log"))).open(QIODevice::WriteOnly);
    {
        TLog log(QStringLiteral("a message that passes the limit"));
    }
    // The renamed file exceeds the limit, so the line that passes it stays with the old contents.
    EXPECT_GT(Read(Path(QStringLiteral("QZ_0003.log"))).size(), 512000);
    EXPECT_EQ(Read(LogPath()).size(), 0); // the next line starts a new file
}

TEST_F(TLogTest, ALogOfExactlyTheLimitIsNotRotated)
{
    TLog log;
    log.SetRaw(true);
    Fill(512000 - 3);
    log.AddToLog(QStringLiteral("x")); // "x" CR LF makes 512000 bytes
    EXPECT_EQ(Read(LogPath()).size(), 512000);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("QZ_0001.log"))));
}

TEST_F(TLogTest, CachedLinesAreWrittenWhenTheObjectEnds)
{
    QStringList outside;
    {
        TLog log;
        log.SetCached(true);
        log.SetRaw(true);
        // The list is declared outside the scope so that it outlives the log that holds its
        // address.
        log.SetOutsideList(&outside);
        log.AddToLog(QStringLiteral("one"));
        log.AddToLog(QStringLiteral("two"));
        EXPECT_TRUE(Read(LogPath()).isEmpty());
    }
    EXPECT_EQ(Read(LogPath()), QByteArray("one\r\ntwo\r\n"));
    EXPECT_EQ(outside, (QStringList{"one", "two"}));
}
