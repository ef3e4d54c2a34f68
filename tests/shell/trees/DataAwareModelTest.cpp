// The data-aware model: rows of a data set arranged by key and parent, cells through the fields' display
// handlers and icons, following the data set through changes, the current row in step with a view,
// sorting through a compare function and writing cells back.
#include "DataAwareModel.h"
#include "TreeFixture.h"

#include "datastore/TADODataSet.h"
#include "platform/ClassLibraryErrors.h"

#include <QTreeView>

class DataAwareModelTest : public TreeTest
{
protected:
    // The columns, the key, the parent and the images are set first and the data source last, so
    // the model knows how to arrange the rows when it gets them. With tree false no parent field
    // is set and the rows form a flat list.
    void Bind(int slot, bool tree = true)
    {
        m_model.SetColumns({{QStringLiteral("NAME"), QStringLiteral("TITLE")},
                            {QStringLiteral("ITEMID"), QStringLiteral("ID")}});
        m_model.SetKeyField(QStringLiteral("ITEMID"));
        if (tree)
            m_model.SetParentField(QStringLiteral("PARENT"));
        m_model.SetStateImages(&m_icons, QStringLiteral("ICONID"));
        m_model.SetDataSource(m_db->GetDataSetSource(slot));
    }
    TDataAwareModel m_model;
};

TEST_F(DataAwareModelTest, RowsHangUnderTheRowWhoseKeyIsTheirParent)
{
    // Add returns the new row's ITEMID, which the following rows use as their parent. No row has
    // the key -1, so Diver stands at the root.
    int user = Add(0, QStringLiteral("Diver"), -1);
    int folder = Add(3, QStringLiteral("Trips"), user);
    Add(33, QStringLiteral("Dive 2"), folder, 2);
    Add(33, QStringLiteral("Dive 1"), folder, 1);
    Add(3, QStringLiteral("Empty"), user);
    Add(36, QStringLiteral("Orphan"), 999); // no such parent: at the root
    int self = Add(36, QStringLiteral("Self"), 0);
    // A row's key is known only after it has been added, so a row that is its own parent needs
    // this second step. It must appear once at the root and not vanish or recurse.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET PARENT = ITEMID WHERE ITEMID = ?"), {self});
    // A cycle: each row of it is reachable, one of them at the root.
    int a = Add(37, QStringLiteral("A"), 0);
    int b = Add(37, QStringLiteral("B"), a);
    // Now A hangs under B and B under A, and no walk down from the root would reach them. A comes
    // first in the data set, so it is the one placed at the root, with B below it.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET PARENT = ? WHERE ITEMID = ?"), {b, a});
    // The explicit order makes siblings stand in the order of the Add calls: Dive 2 before Dive 1,
    // although their last arguments are 2 and 1.
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID"));
    m_db->OpenDataSet(slot);
    Bind(slot);
    EXPECT_EQ(Outline(m_model), QStringLiteral("Diver[Trips[Dive 2,Dive 1],Empty],Orphan,Self,A[B]"));

    // Without a parent field the rows are a flat list in data-set order.
    m_model.SetParentField(QString());
    EXPECT_EQ(Outline(m_model), QStringLiteral("Diver,Trips,Dive 2,Dive 1,Empty,Orphan,Self,A,B"));
}

TEST_F(DataAwareModelTest, CellsShowTheFieldsDisplayTextsAndTheStateImage)
{
    Add(0, QStringLiteral("Diver"), -1);
    int slot = OpenItems();
    TField *name = m_db->GetDataSet(slot)->FieldByName(QStringLiteral("NAME"));
    // The display flag tells the two roles apart: DisplayRole asks with true and gets the
    // brackets, EditRole asks with false and gets the bare value, so an editor never starts with
    // decorated text.
    name->OnGetText = [](TField *f, QString &text, bool display) {
        text = display ? QStringLiteral("<%1>").arg(f->AsString()) : f->AsString();
    };
    Bind(slot);
    QModelIndex diver = m_model.index(0, 0);
    EXPECT_EQ(diver.data(Qt::DisplayRole).toString(), QStringLiteral("<Diver>"));
    EXPECT_EQ(diver.data(Qt::EditRole).toString(), QStringLiteral("Diver"));
    // The first row added gets the key 1, which the second column shows. Other tests here rely on
    // it when they pass 1 as a parent.
    EXPECT_EQ(m_model.index(0, 1).data().toString(), QStringLiteral("1"));
    // QIcon has no equality operator; equal cache keys mean that both are the same icon.
    EXPECT_EQ(diver.data(Qt::DecorationRole).value<QIcon>().cacheKey(), m_icons.Icon(0).cacheKey());
    EXPECT_EQ(m_model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID"));
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET ICONID = 99"));
    m_db->RefreshDataSet1(slot);
    EXPECT_FALSE(m_model.index(0, 0).data(Qt::DecorationRole).isValid()); // no such image
}

namespace
{
// Qt's message handler is a plain function pointer that cannot capture anything, so the collected
// texts live outside the test and must be cleared before use.
QStringList s_warnings;
void RecordWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        s_warnings << text;
}
} // namespace

TEST_F(DataAwareModelTest, ACellThatCannotBeReadShowsEmptyAndIsLoggedWhileTheViewPaints)
{
    Add(0, QStringLiteral("Diver"), -1);
    Add(3, QStringLiteral("Trips"), 1);
    // Text in a column that is read as a number: the icon of this row cannot be worked out, while
    // its name still can.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET ICONID = 'abc' WHERE NAME = 'Diver'"));
    int slot = OpenItems();
    TField *name = m_db->GetDataSet(slot)->FieldByName(QStringLiteral("NAME"));
    // Fails for one row and for both the display and the edit text, so the two bad cells of this
    // test lie in different rows and different roles.
    name->OnGetText = [](TField *f, QString &text, bool) {
        if (f->AsString() == QStringLiteral("Trips"))
            throw EConvertError(QStringLiteral("no text for Trips"));
        text = f->AsString();
    };
    Bind(slot);
    s_warnings.clear();
    // The handler is put back further down, before the collected texts are checked. An ASSERT in
    // between would return early and leave the recorder installed for later tests, so this stretch
    // uses EXPECT.
    QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
    const QModelIndex diver = Find(m_model, QStringLiteral("Diver"));
    // Trips cannot be looked up by its title, because reading that title throws. It is reached by
    // its place instead: the first row below Diver.
    const QModelIndex trips = m_model.index(0, 0, diver);
    EXPECT_FALSE(diver.data(Qt::DecorationRole).isValid());
    // A failure ends one role of one cell: the bad icon does not take the row's text with it.
    EXPECT_EQ(diver.data(Qt::DisplayRole).toString(), QStringLiteral("Diver"));
    EXPECT_FALSE(trips.data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(trips.data(Qt::EditRole).isValid());
    QTreeView view;
    view.setModel(&m_model);
    // Trips is painted only when Diver is open, and its text is the one that throws.
    view.expandAll();
    view.resize(200, 100);
    // Grabbing renders the view into a pixmap, which makes the view ask data() for its visible
    // cells without a window on the screen. An exception that left data() here would pass through
    // Qt's painting code.
    EXPECT_FALSE(view.grab().isNull());
    qInstallMessageHandler(previous);
    // Bad cells must not open a message box: it would run its own event loop in the middle of
    // painting, and each repaint would ask for the same cell again.
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << m_dialogs.Messages().join('\n').toStdString();
    EXPECT_TRUE(s_warnings.contains(QStringLiteral("TDataAwareModel::data -> no text for Trips")));
    EXPECT_TRUE(
        s_warnings.contains(QStringLiteral("TDataAwareModel::data -> 'abc' is not a valid integer value")))
        << s_warnings.join('\n').toStdString();
}

TEST_F(DataAwareModelTest, ARequeryKeepsNodesByKeySoViewsKeepExpansionAndSelection)
{
    int user = Add(0, QStringLiteral("Diver"), -1);
    int folder = Add(3, QStringLiteral("Trips"), user);
    int log = Add(33, QStringLiteral("Dive 1"), folder, 1);
    int slot = OpenItems();
    Bind(slot);
    QTreeView view;
    view.setModel(&m_model);
    QModelIndex trips = Find(m_model, QStringLiteral("Trips"));
    view.expand(trips);
    // Selects without making the row current, so the later check looks at the selection alone.
    view.selectionModel()->select(Find(m_model, QStringLiteral("Dive 1")), QItemSelectionModel::Select);

    // One refresh brings an added row, a deleted one and a renamed one together. Trips keeps its
    // ITEMID, so it is still the same node under its new name.
    Add(33, QStringLiteral("Dive 2"), folder, 2);
    m_db->ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {log});
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = 'Holidays' WHERE ITEMID = ?"), {folder});
    m_db->RefreshDataSet1(slot);
    EXPECT_EQ(Outline(m_model), QStringLiteral("Diver[Holidays[Dive 2]]"));
    QModelIndex holidays = Find(m_model, QStringLiteral("Holidays"));
    // A view forgets its open nodes when its model is reset. That Holidays is still open shows
    // that the refresh came through as single row changes.
    EXPECT_TRUE(view.isExpanded(holidays));
    EXPECT_FALSE(view.selectionModel()->hasSelection()); // the selected row is gone

    view.selectionModel()->select(holidays, QItemSelectionModel::Select);
    // A refresh that finds nothing new must not disturb the selection either.
    m_db->RefreshDataSet1(slot);
    EXPECT_TRUE(view.selectionModel()->isSelected(Find(m_model, QStringLiteral("Holidays"))));

    // Between DisableControls and EnableControls the model shows the rows as they were.
    TADODataSet *ds = m_db->GetDataSet(slot);
    ds->DisableControls();
    Add(33, QStringLiteral("Dive 3"), folder, 3);
    // The data set reads Dive 3 here, but the model holds the change back until EnableControls and
    // then shows it without a further refresh.
    m_db->RefreshDataSet1(slot);
    EXPECT_EQ(Outline(m_model), QStringLiteral("Diver[Holidays[Dive 2]]"));
    ds->EnableControls();
    EXPECT_EQ(Outline(m_model), QStringLiteral("Diver[Holidays[Dive 2,Dive 3]]"));
}

TEST_F(DataAwareModelTest, TheViewsCurrentNodeAndTheDataSetsCurrentRowMoveTogether)
{
    int user = Add(0, QStringLiteral("Diver"), -1);
    int folder = Add(3, QStringLiteral("Trips"), user);
    int log = Add(33, QStringLiteral("Dive 1"), folder, 1);
    int slot = OpenItems();
    Bind(slot);
    QTreeView view;
    view.setModel(&m_model);
    new TCurrentRowLink(&m_model, view.selectionModel(), &view);
    TADODataSet *ds = m_db->GetDataSet(slot);
    // Making the link is enough to bring the view to the data set's current row, which is Diver
    // after opening.
    EXPECT_EQ(view.currentIndex(), Find(m_model, QStringLiteral("Diver")));

    ASSERT_TRUE(m_db->LocateDataSetRecord(slot, QStringLiteral("ITEMID"), log, false, false));
    EXPECT_EQ(view.currentIndex(), Find(m_model, QStringLiteral("Dive 1")));
    EXPECT_FALSE(view.selectionModel()->hasSelection()); // the focus moves, the selection does not

    // The other direction: NoUpdate moves the current index without selecting, and the data set
    // has to follow it to Trips.
    view.selectionModel()->setCurrentIndex(Find(m_model, QStringLiteral("Trips")),
                                           QItemSelectionModel::NoUpdate);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ITEMID"))->AsInteger(), folder);

    // A move that the data set refuses (its pending edit cannot be posted) sends the view back.
    ds->Edit();
    ds->FieldByName(QStringLiteral("ITEMID"))->SetValue(log); // a key that is taken
    view.selectionModel()->setCurrentIndex(Find(m_model, QStringLiteral("Diver")),
                                           QItemSelectionModel::NoUpdate);
    EXPECT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_EQ(view.currentIndex(), m_model.IndexOfRecNo(ds->RecNo()));
    // The failed post leaves the edit pending; cancelling it returns the row to its stored key.
    ds->Cancel();
    m_reports.clear();
}

TEST_F(DataAwareModelTest, SortingUsesTheCompareFunctionAndKeepsEqualRowsInDataSetOrder)
{
    int user = Add(0, QStringLiteral("Diver"), -1);
    for (const char *name : {"b2", "a1", "b1", "a2"})
        Add(3, QString::fromLatin1(name), user);
    int slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID"));
    m_db->OpenDataSet(slot);
    Bind(slot);
    // By first letter only: "b2" before "b1" and "a1" before "a2" as the data set has them.
    m_model.SetCompare([this](int a, int b) {
        return m_model.CellText(a, 0).left(1).compare(m_model.CellText(b, 0).left(1));
    });
    EXPECT_EQ(Outline(m_model), QStringLiteral("Diver[b2,a1,b1,a2]")); // not sorted yet
    m_model.SetSorted(true);
    EXPECT_EQ(Outline(m_model), QStringLiteral("Diver[a1,a2,b2,b1]"));
    Add(3, QStringLiteral("a0"), user);
    m_db->RefreshDataSet1(slot); // stays sorted through changes
    // a0 lands behind a2, not before a1: it compares equal to both and was added after them.
    EXPECT_EQ(Outline(m_model), QStringLiteral("Diver[a1,a2,a0,b2,b1]"));
}

TEST_F(DataAwareModelTest, WritingACellEditsTheRowThroughItsFieldAndPostsIt)
{
    Add(0, QStringLiteral("Diver"), -1);
    int folder = Add(3, QStringLiteral("Trips"), 1);
    int slot = OpenItems();
    TADODataSet *ds = m_db->GetDataSet(slot);
    // Proves that setData goes through the field's own handler: the blanks around Holidays are
    // gone only if this ran.
    ds->FieldByName(QStringLiteral("NAME"))->OnSetText = [](TField *f, const QString &text) {
        f->SetAsString(text.trimmed());
    };
    Bind(slot);
    QModelIndex trips = Find(m_model, QStringLiteral("Trips"));
    EXPECT_TRUE(m_model.flags(trips) & Qt::ItemIsEditable);
    EXPECT_TRUE(m_model.setData(trips, QStringLiteral("  Holidays ")));
    // Browse state means that the edit was posted and not left pending on the row.
    EXPECT_EQ(ds->State(), dsBrowse);
    // The data set was not moved by the test, so it was setData that went to the row of the cell
    // before writing.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ITEMID"))->AsInteger(), folder);
    // A second data set reads the name from the database, so the value cannot come from the buffer
    // of the one that was edited.
    int check = m_db->CreateDataSet(QStringLiteral("SELECT NAME FROM ITEMS WHERE ITEMID = ?"), nullptr, {},
                                    {}, clUseClient, ltPessimistic, 1000, ctKeyset, {folder});
    m_db->OpenDataSet(check);
    EXPECT_EQ(m_db->ReadFieldAsString(check, QStringLiteral("NAME")), QStringLiteral("Holidays"));
    EXPECT_EQ(Find(m_model, QStringLiteral("Holidays")).isValid(), true);
    // Read-only columns cannot be edited.
    m_model.SetEditable(false);
    EXPECT_FALSE(m_model.flags(trips) & Qt::ItemIsEditable);
}
