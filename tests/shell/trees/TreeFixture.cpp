// Fixtures of the tree tests.
#include "TreeFixture.h"

#include "platform/ClassLibraryErrors.h"

#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTreeView>
#include <ostream>

// Supplies the database, the recording owner and the tree helpers on which the frame tests rest.
// The notifier copies what a frame reports into plain values and answers from flags the test sets
// beforehand. TreeTest builds a fresh ITEMS table in a temporary folder and gathers database
// errors, which its destructor turns into test failures. Outline and Find walk a model
// recursively, while Click and Key send input to a view as a user would.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

std::ostream &operator<<(std::ostream &out, const Reported &r)
{
    return out << "{" << r.id << ", " << r.type << ", \"" << r.title.toStdString() << "\"}";
}

// Takes values instead of keeping the pointers, so a recorded report stays readable and unchanged
// after the frame edits or deletes its records.
std::vector<Reported> Copy(const TTreeDataList &records)
{
    std::vector<Reported> copy;
    for (const TTreeData *r : records)
        copy.push_back({r->ItemId, r->Type, r->Title});
    return copy;
}

void RecordingNotifier::SelectionChanged(QObject *, TTreeDataList &records, unsigned char kind)
{
    selections.push_back({Copy(records), kind});
}

void RecordingNotifier::CanSelectNode(QObject *, int type, bool &allow)
{
    // The type is noted before the possible throw, so a test can see that the question was asked
    // even when the answer fails.
    askedTypes.push_back(type);
    if (!failSelect.isEmpty())
        throw Exception(failSelect);
    // The flag can only turn a refusal into consent; when it is off, the value the frame passed in
    // stands.
    if (allowSelect)
        allow = true;
}

void RecordingNotifier::NodeEdited(QObject *, TTreeData *record)
{
    edited.push_back({record->ItemId, record->Type, record->Title});
}

void RecordingNotifier::DragOver(QObject *source, TTreeDataList &records, TTreeData *, bool &accept)
{
    lastSource = source->objectName();
    dragOvers.push_back(Copy(records));
    accept = acceptDrop;
}

void RecordingNotifier::DragDrop(QObject *source, QObject *, TTreeDataList &records, TTreeData *)
{
    lastSource = source->objectName();
    drops.push_back(Copy(records));
}

void RecordingNotifier::DeleteNodes(QObject *, TTreeDataList &records, bool &confirmed)
{
    // Records the question, whatever the answer; nodes reported after the deletion go to a
    // separate list in NodesDeleted.
    deletes.push_back(Copy(records));
    confirmed = confirmDelete;
}

namespace
{
// The number also decides the order of rows, since OpenItems sorts by ICONID first: folders of
// type 3 get 2 and come before dive logs of type 33, which get 3.
int IconOf(int type)
{
    switch (type) {
    case 3:
    case 43:
        return 2;
    case 33:
        return 3;
    case 34:
        return 4;
    case 35:
        return 5;
    case 55:
        return 13;
    default:
        return 0;
    }
}
} // namespace

TreeTest::TreeTest()
    : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
      m_installDialogs(m_dialogs), m_regional(platform::RegionalSettings{})
{
    const QString path = Path(QStringLiteral("nembo9.mdb"));
    EXPECT_TRUE(TADOData::CreateDatabaseFile(path));
    m_db = std::make_unique<TADOData>();
    // Set before the database is opened, so that an error while opening or creating the table is
    // collected too.
    m_db->SetErrorReporter([this](const QString &text) { m_reports << text; });
    EXPECT_TRUE(m_db->OpenDataBase(path, QString(), false));
    m_db->ExecQuery(QStringLiteral(
        "CREATE TABLE ITEMS (ITEMID INTEGER PRIMARY KEY AUTOINCREMENT, USERID INTEGER, PARENT INTEGER, "
        "TYPE INTEGER, ICONID INTEGER, NAME TEXT(100) COLLATE NOCASE, STARTTIME DATETIME, "
        "I_CUSTOM24 INTEGER DEFAULT 0, B_CUSTOM2 YESNO DEFAULT 0)"));
    for (int i = 0; i < 20; ++i) {
        QPixmap pixmap(16, 16);
        // Hues advance by 37 degrees and wrap at 360, so icon 9 has hue 333 and icon 10 has hue
        // 10; no two of the 20 are alike.
        pixmap.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        m_icons.Add(QIcon(pixmap));
    }
}

TreeTest::~TreeTest()
{
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
}

int TreeTest::Add(int type, const QString &name, int parent, double start, int link)
{
    // A start of 0 is stored as NULL, meaning no date, so the zero date itself cannot be added
    // this way.
    m_db->ExecQuery(
        QStringLiteral("INSERT INTO ITEMS (USERID, PARENT, TYPE, ICONID, NAME, STARTTIME, I_CUSTOM24) "
                       "VALUES (1, ?, ?, ?, ?, ?, ?)"),
        {parent, type, IconOf(type), name, start == 0 ? QVariant() : QVariant(start), link});
    // Ids grow with each insert, so the largest one belongs to the row just added.
    return m_db->FindLargestValue(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"));
}

int TreeTest::OpenItems()
{
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS ORDER BY ICONID, STARTTIME, NAME"));
    m_db->OpenDataSet(slot);
    return slot;
}

QString Outline(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList parts;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        QModelIndex index = model.index(r, 0, parent);
        QString part = index.data().toString();
        if (model.rowCount(index) > 0)
            part += QLatin1Char('[') + Outline(model, index) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

QModelIndex Find(const QAbstractItemModel &model, const QString &title, const QModelIndex &parent)
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        QModelIndex index = model.index(r, 0, parent);
        if (index.data().toString() == title)
            return index;
        // A node is compared before its children and its children before its next sibling, so with
        // equal titles the first one in reading order wins.
        if (QModelIndex below = Find(model, title, index); below.isValid())
            return below;
    }
    return QModelIndex();
}

void Click(QTreeView &view, const QModelIndex &index, Qt::KeyboardModifiers modifiers)
{
    // Has to come before visualRect, which gives an empty rectangle for a row hidden in a
    // collapsed branch; scrollTo opens the parents.
    view.scrollTo(index);
    QRect rect = view.visualRect(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                      QPoint(rect.left() + 24, rect.center().y()));
}

void Key(QTreeView &view, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&view, static_cast<Qt::Key>(key), modifiers);
}
