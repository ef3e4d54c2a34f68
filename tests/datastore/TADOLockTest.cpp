// The lock that keeps compaction away from an open database, between two processes: compaction never
// replaces a file that a connection of another process holds, and a connection that cannot hold the lock
// is refused rather than opened unguarded.
#include "DatastoreTestSupport.h"

#include "datastore/SqliteConnection.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace
{

qint64 InodeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<qint64>(st.st_ino) : -1;
}

// A second process, started by fork, that runs a body and talks with the test through two pipes: the
// body tells the test with Say and waits for it with Hear; the test does the opposite.
class OtherProcess
{
public:
    using Body = std::function<int(OtherProcess &self)>;

    explicit OtherProcess(const Body &body)
    {
        int toChild[2], toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            m_in = toChild[0];
            m_out = toParent[1];
            // The child leaves without running the test program's destructors or its other tests.
            ::_exit(body(*this));
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_in = toParent[0];
        m_out = toChild[1];
    }
    ~OtherProcess() { Wait(); }
    OtherProcess(const OtherProcess &) = delete;
    OtherProcess &operator=(const OtherProcess &) = delete;

    bool Started() const { return m_pid > 0; }
    void Say(char c) { (void)!::write(m_out, &c, 1); }
    // The next character from the other side, or 0 when none comes within ten seconds.
    char Hear()
    {
        pollfd p{m_in, POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, 10000) == 1 && ::read(m_in, &c, 1) == 1)
            return c;
        return 0;
    }
    // The child's exit status; -1 when it did not end normally.
    int Wait()
    {
        if (m_pid > 0) {
            ::close(m_out);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            ::close(m_in);
            m_pid = -1;
        }
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_status = -1;
};

// Holds the lock file as a compaction does: exclusively.
int HoldExclusively(const QString &databasePath)
{
    int fd = ::open(QFile::encodeName(SqliteConnection::LockFilePath(databasePath)).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? fd : -1;
}

} // namespace

class TADOLockTest : public DatastoreTest
{
protected:
    TADOLockTest() : m_path(Path(QStringLiteral("nembo9.mdb")))
    {
        EXPECT_TRUE(TADOData::CreateDatabaseFile(m_path));
        TADOData db;
        EXPECT_TRUE(db.OpenDataBase(m_path, QString(), false));
        db.ExecQuery(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)"));
        // Rows deleted again, so a compaction has something to win.
        db.BeginTransaction();
        for (int i = 0; i < 500; ++i)
            db.ExecQuery(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {QString(200, QLatin1Char('x'))});
        db.CommitTransaction();
        db.ExecQuery(QStringLiteral("DELETE FROM T"));
    }

    int RowsNamed(TADOData &db, const QString &value)
    {
        int slot = db.CreateDataSet(QStringLiteral("SELECT * FROM T WHERE V = ?"), nullptr, {}, {},
                                    clUseClient, ltPessimistic, 1000, ctKeyset, {value});
        db.OpenDataSet(slot);
        int count = db.GetDataSetRecordCount(slot);
        db.KillDataSet(slot);
        return count;
    }

    QString m_path;
};

TEST_F(TADOLockTest, CompactionNeverReplacesAFileThatAConnectionOfAnotherProcessHolds)
{
    OtherProcess writer([&](OtherProcess &self) {
        TADOData db;
        if (!db.OpenDataBase(m_path, QString(), false))
            return 1;
        self.Say('o');
        if (self.Hear() != 'w')
            return 2;
        // Written after the other process tried to compact: it must land in the file that stays.
        if (db.ExecQuery(QStringLiteral("INSERT INTO T (V) VALUES ('from the writer')")) != 1)
            return 3;
        self.Say('d');
        return self.Hear() == 'q' ? 0 : 4;
    });
    ASSERT_TRUE(writer.Started());
    ASSERT_EQ(writer.Hear(), 'o');
    const qint64 inode = InodeOf(m_path);

    TADOData db;
    ASSERT_TRUE(db.OpenDataBase(m_path, QString(), true)); // opening compacts first, unless in use
    db.CompactDatabase(m_path, QString());
    EXPECT_EQ(InodeOf(m_path), inode);
    writer.Say('w');
    ASSERT_EQ(writer.Hear(), 'd');
    EXPECT_EQ(RowsNamed(db, QStringLiteral("from the writer")), 1);
    writer.Say('q');
    EXPECT_EQ(writer.Wait(), 0);

    // With both connections gone the file is compacted, and the row is in the new file.
    db.CloseDataBase();
    ASSERT_TRUE(db.OpenDataBase(m_path, QString(), true));
    EXPECT_NE(InodeOf(m_path), inode);
    EXPECT_EQ(RowsNamed(db, QStringLiteral("from the writer")), 1);
}

TEST_F(TADOLockTest, AnOpenWaitsAsLongAsACompactionHoldsTheLockAndThenOpensWithIt)
{
    struct Case {
        const char *name;
        int holdMs;
        bool told; // the wait is shown with its reason
    };
    // The longer one outlasts the two seconds an open used to wait before it gave up.
    const Case cases[] = {{"a short compaction", 200, false}, {"a compaction of 2.5 s", 2500, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.Clear();
        OtherProcess compaction([&](OtherProcess &self) {
            int fd = HoldExclusively(m_path);
            if (fd < 0)
                return 1;
            self.Say('x');
            ::usleep(c.holdMs * 1000);
            ::close(fd);
            // Once the open has its lock, no compaction can take the file.
            if (self.Hear() != 'o')
                return 2;
            const int again = HoldExclusively(m_path);
            self.Say(again < 0 ? 'k' : 'c');
            return 0;
        });
        ASSERT_TRUE(compaction.Started());
        ASSERT_EQ(compaction.Hear(), 'x');
        TADOData db;
        EXPECT_TRUE(db.OpenDataBase(m_path, QString(), false));
        EXPECT_TRUE(m_dialogs.Messages().empty());
        compaction.Say('o');
        EXPECT_EQ(compaction.Hear(), 'k') << "the open holds the lock";
        EXPECT_EQ(compaction.Wait(), 0);
        const QString reason =
            QStringLiteral("Waiting for another program to finish compacting the logbook ") + m_path;
        EXPECT_EQ(m_dialogs.Waits(), c.told ? QStringList{reason + QLatin1Char('.')} : QStringList());
        EXPECT_FALSE(m_dialogs.Waiting()) << "the wait window is gone";
        // The program log says what the open waited for.
        QFile log(Path(QStringLiteral("QZ.log")));
        const bool logged =
            log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(reason);
        EXPECT_EQ(logged, c.told);
        QFile::remove(log.fileName());
    }
}

TEST_F(TADOLockTest, AnOpenWithoutTheLockIsRefusedAndSaysWhy)
{
    const QString lockPath = SqliteConnection::LockFilePath(m_path);
    QFile::remove(lockPath);
    // A link into a folder that is not there: the lock file can be neither made nor opened.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("gone/nembo9.mdb-lock")), lockPath));
    const qint64 inode = InodeOf(m_path);
    TADOData db;
    EXPECT_FALSE(db.OpenDataBase(m_path, QString(), true));
    EXPECT_FALSE(db.Connected());
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(
        m_dialogs.Messages()[0].startsWith(QStringLiteral("TADOData::OpenDataBase: Cannot open the lock "
                                                          "file '") +
                                           lockPath + QStringLiteral("'")))
        << m_dialogs.Messages()[0].toStdString();
    EXPECT_EQ(InodeOf(m_path), inode) << "the file is left as it was";
}
