// The log details page's profile grid offscreen on a fixture logbook: the rows of a dive's samples and
// bookmarks, annotations typed into the grid, bookmarks renamed and deleted, sample values corrected, the
// bookmark menu, and the free-dive rates.
#include "LogDetailsFixture.h"

#include "BookmarkMarkers.h"
#include "datastore/Nembo9Log.h"
#include "datastore/TLog.h"
#include "datastore/TNembo9Data.h"
#include "platform/RegionalSettings.h"
#include "shell/DataAwareModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace
{

// The helpers write rows straight into the logbook tables and read results back from the grid's
// model or from the tables. The page learns of new rows when a log is loaded, so a test inserts
// its samples and bookmarks first and calls ShowProfile afterwards.
class ProfileTest : public LogDetailsFixture
{
protected:
    // Returns the new log's number. Keys in columns replace the defaults, because
    // QVariantMap::insert overwrites an existing key: a caller passing DISTANCE 60 gets 60, not
    // 150.
    int Dive(const QVariantMap &columns = {})
    {
        QVariantMap more = {{QStringLiteral("DISTANCE"), 150}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            more.insert(it.key(), it.value());
        const int log = logbook::AddDiveLog(*m_data, m_user, QStringLiteral("Reef"), 1, kStart, {}, more);
        // The row was inserted behind the page's back, so the data set in the tree slot is read
        // again before the page is asked for this log.
        m_data->RefreshDataSet1(m_data->TreeSlot);
        return log;
    }
    // Time is in seconds and depth in metres. The fixed D_CUSTOM3 value is the tank pressure in
    // thousandths of a bar, so 180000 appears in the grid as "180 bar". The result is the
    // TRACKPOINTID, which SampleValue takes.
    int Sample(int log, int time, double depth, double temperature = 24)
    {
        return logbook::InsertRow(*m_data, QStringLiteral("TRACKPOINTS"),
                                  {{QStringLiteral("LOGID"), log},
                                   {QStringLiteral("SAMPLETIME"), time},
                                   {QStringLiteral("ALTITUDE"), depth},
                                   {QStringLiteral("TEMPERATURE"), temperature},
                                   {QStringLiteral("D_CUSTOM3"), 180000.0}},
                                  QStringLiteral("TRACKPOINTID"));
    }
    // A negative user stands for the fixture's own diver; passing another number stores a bookmark
    // that belongs to someone else. The result is the ItemID, a key counted separately from the
    // sample keys.
    int Bookmark(int log, int type, const QString &name, int time, double depth, int user = -1)
    {
        return logbook::InsertRow(*m_data, QStringLiteral("Bookmarks"),
                                  {{QStringLiteral("LogID"), log},
                                   {QStringLiteral("UserId"), user < 0 ? m_user.user : user},
                                   {QStringLiteral("Type"), type},
                                   {QStringLiteral("Name"), name},
                                   {QStringLiteral("Sampletime"), time},
                                   {QStringLiteral("Altitude"), depth}},
                                  QStringLiteral("ItemID"));
    }
    // The dive shown with its "Profile" tab in front.
    void ShowProfile(int log)
    {
        // The tab goes to the front before the log is set, because the grid stays empty while its
        // tab is not showing.
        m_page->PageControlDiveInfo->SetActivePage(m_page->TabProfile);
        m_page->SetValues(log, -1);
        QApplication::processEvents();
        // A failed ASSERT leaves this helper but not the calling test, which then runs on with its
        // own checks.
        ASSERT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
    }
    // Asks the grid for its model at each call instead of keeping a reference, so the helpers read
    // whatever model the grid holds at that moment.
    const QAbstractItemModel &Grid() const { return *m_page->dxdbGrid->model(); }
    QString Cell(int row, int column) const { return Grid().index(row, column).data().toString(); }
    // The grid's rows as "time|depth|annotation".
    QStringList Rows() const
    {
        // A sample row has no annotation and so ends in a bare separator, as in "00:00:10|5.0 m|".
        QStringList rows;
        for (int row = 0; row < Grid().rowCount(); ++row)
            rows << Cell(row, TfraLogDetails::colTime) + '|' + Cell(row, TfraLogDetails::colDepth) + '|' +
                        Cell(row, TfraLogDetails::colAnnotations);
        return rows;
    }
    // Gives the first row that matches both texts, or -1. Since a sample and a bookmark can share
    // a time, an empty annotation picks the sample row and the bookmark's name picks the bookmark
    // row.
    int RowOf(const QString &time, const QString &annotation) const
    {
        for (int row = 0; row < Grid().rowCount(); ++row)
            if (Cell(row, TfraLogDetails::colTime) == time &&
                Cell(row, TfraLogDetails::colAnnotations) == annotation)
                return row;
        return -1;
    }
    // Types into the cell's in-place editor as a diver does and ends the edit with Enter; an empty text
    // clears the cell.
    void TypeInto(int row, int column, const QString &text)
    {
        QTableView *grid = m_page->dxdbGrid;
        const QModelIndex cell = Grid().index(row, column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // The view creates the line edit as a descendant of the grid when editing starts, so it
        // can be looked up only after edit(). A null result means that the cell refused to open an
        // editor.
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        // With the old text selected, the first key typed replaces it; otherwise the new text
        // would be added to the old.
        editor->selectAll();
        // keyClicks with an empty text sends no key at all and would leave the old text standing,
        // so clearing needs a Backspace on the selection.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets work queued by the end of the edit run before the caller looks at the grid or the
        // tables.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Counts the stored rows of all users and types, including those that the grid does not list.
    int Bookmarks(int log) { return logbook::CountRows(*m_data, "Bookmarks", "LogID = ?", {log}); }
    QVariant BookmarkValue(int id, const char *column)
    {
        return logbook::ValueOf(*m_data, "Bookmarks", QString::fromLatin1(column), "ItemID", id);
    }
    QVariant SampleValue(int id, const char *column)
    {
        return logbook::ValueOf(*m_data, "TRACKPOINTS", QString::fromLatin1(column), "TRACKPOINTID", id);
    }
};

// Seven rows go in and five come out: the bookmark of type 15 and the other diver's bookmark are
// missing. Where a sample and a bookmark have the same time, the sample comes first.
TEST_F(ProfileTest, TheGridListsTheSamplesAndTheUsersShownBookmarksInTimeOrder)
{
    const int log = Dive();
    Sample(log, 0, 0.0);
    Sample(log, 10, 5.0);
    Sample(log, 20, 10.0);
    Bookmark(log, BookmarkType::Annotation, "Turtle", 10, 5.0);
    Bookmark(log, 15, "never shown", 20, 10.0);
    Bookmark(log, BookmarkType::Annotation, "Another diver's", 20, 10.0, m_other.user);
    Bookmark(log, BookmarkType::Bookmark, "Wreck", 20, 10.0);
    ShowProfile(log);
    EXPECT_TRUE(m_page->dxdbGrid->isVisible());
    EXPECT_EQ(Rows(), QStringList({"00:00:00|0.0 m|", "00:00:10|5.0 m|", "00:00:10|5.0 m|Turtle",
                                   "00:00:20|10.0 m|", "00:00:20|10.0 m|Wreck"}));
    EXPECT_EQ(TfraLogDetails::GridLogId(), log);
    // A bookmark row shows its picture and no sample values.
    const int turtle = RowOf("00:00:10", "Turtle");
    EXPECT_TRUE(Cell(turtle, TfraLogDetails::colTemp).isEmpty());
    EXPECT_TRUE(Cell(turtle, TfraLogDetails::colAir).isEmpty());
    EXPECT_FALSE(
        Grid().index(turtle, TfraLogDetails::colBookmarks).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(Grid().index(turtle, TfraLogDetails::colBookmarks).data(Qt::ToolTipRole).toString(),
              "User bookmark");
    EXPECT_EQ(Cell(1, TfraLogDetails::colTemp), "24 °C");
    EXPECT_EQ(Cell(1, TfraLogDetails::colAir), "180 bar");
    EXPECT_TRUE(Grid().index(1, TfraLogDetails::colBookmarks).data(Qt::DecorationRole).isNull());
    // These columns stay in the model for the page's own use and are merely hidden in the view, so
    // column numbers are the same whether or not a column shows.
    for (int column :
         {TfraLogDetails::colSAC, TfraLogDetails::colBookmarkType, TfraLogDetails::colTimeAsSeconds})
        EXPECT_TRUE(m_page->dxdbGrid->isColumnHidden(column));
}

TEST_F(ProfileTest, EveryBookmarkTypeHasAPictureAndADescription)
{
    // Type, description and the marker that the profile chart and the printed report show for it.
    struct TypeCase {
        int type;
        const char *description;
        // Different types may share a marker: 123 and 121 both use 5, and 129 and 120 both use 4.
        int marker;
    };
    const TypeCase types[] = {{125, "Surface", 1},      {127, "Ceiling", 2},       {126, "Deco", 3},
                              {123, "Violation", 5},    {121, "Error", 5},         {135, "Gas Change", 6},
                              {124, "Bookmark", 7},     {150, "User bookmark", 8}, {129, "Safety stop", 4},
                              {120, "Slow", 4}};
    for (const TypeCase &c : types) {
        const QIcon image = TfraLogDetails::BookmarkImage(c.type);
        // Stops here on a missing picture, since comparing pixels of a null icon would say nothing
        // about which type lacks one.
        ASSERT_FALSE(image.isNull()) << c.type;
        const QPixmap marker = bookmarks::MarkerPicture(c.marker);
        // The icon is rendered at the marker's own size, so no scaling blurs the comparison, and
        // both sides are brought to one pixel format because QImage treats images of different
        // formats as unequal.
        EXPECT_EQ(image.pixmap(marker.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                  marker.toImage().convertToFormat(QImage::Format_ARGB32))
            << c.type;
        EXPECT_EQ(TfraLogDetails::BookmarkDescription(c.type), c.description) << c.type;
    }
    // Type 15 is also the type that the grid leaves out, so it needs no picture.
    EXPECT_TRUE(TfraLogDetails::BookmarkImage(15).isNull());
}

TEST_F(ProfileTest, ALogWithoutSamplesAndBookmarksHidesTheGrid)
{
    // A dive with a sample is shown first, which proves that the grid was visible and that its
    // rows are dropped when the empty dive replaces it.
    const int full = Dive();
    Sample(full, 10, 5.0);
    ShowProfile(full);
    EXPECT_TRUE(m_page->dxdbGrid->isVisible());
    ShowProfile(Dive());
    EXPECT_FALSE(m_page->dxdbGrid->isVisible());
    EXPECT_EQ(Grid().rowCount(), 0);
}

TEST_F(ProfileTest, NoProfileHidesTheGrid)
{
    const int log = Dive();
    Sample(log, 10, 5.0);
    ShowProfile(log);
    // Each click toggles the check box: the first hides the grid and the second brings it back
    // without loading the log again from the test.
    m_page->dxchkNoProfile->click();
    EXPECT_FALSE(m_page->dxdbGrid->isVisible());
    m_page->dxchkNoProfile->click();
    EXPECT_TRUE(m_page->dxdbGrid->isVisible());
}

// A stored dive whose samples the decompression model leaves out: the page's status line and the program
// log say how many and why; a sound dive shows no line.
TEST_F(ProfileTest, TheStatusLineAndTheProgramLogTellTheSamplesTheModelLeavesOut)
{
    struct Case {
        const char *what;
        // Stored in the dive's I_CUSTOM4 column; the sample times written below do not depend on
        // it.
        int interval;
        std::vector<double> depths; // m
        // An empty text means that neither the page nor the program log may mention the dive.
        QString told;
    };
    // The expected numbers follow from the lists. Of 0, 1e300, 10, 1e6 and 0, two depths are
    // absurd while the zeros count as valid. A negative interval spoils the whole dive, so all 3
    // of its samples are reported.
    const Case cases[] = {
        {"a sound dive", 10, {0, 5, 10, 5}, QString()},
        {"two absurd depths",
         10,
         {0, 1e300, 10, 1e6, 0},
         QStringLiteral("2 samples without a valid depth were left out of the calculation")},
        {"a negative interval",
         -10,
         {0, 5, 10},
         QStringLiteral("3 samples without a valid interval were left out of the calculation")},
    };
    const QString logFile = TLog().FileName();
    for (const Case &c : cases) {
        const int log = Dive({{QStringLiteral("I_CUSTOM4"), c.interval}});
        int time = 0;
        // The time is raised before it is used, so the samples lie at 10, 20, 30 seconds and so
        // on, also in the case whose interval is -10.
        for (double depth : c.depths)
            Sample(log, time += 10, depth);
        // The profile tab is not brought to the front here: the status line has to appear from
        // loading the log alone.
        m_page->SetValues(log, -1);
        QApplication::processEvents();
        EXPECT_EQ(m_page->lblModelStatus->isVisible(), !c.told.isEmpty()) << c.what;
        QFile file(logFile);
        // A log file that cannot be opened reads as empty, which makes the cases that expect a
        // line fail with an empty dump.
        const QByteArray logged = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The file keeps the lines of earlier cases, so the search includes the log number. The
        // colon closes the number: "Dive log 1:" does not match inside "Dive log 12:".
        const QString line = QStringLiteral("Dive log %1: %2").arg(log).arg(c.told);
        if (c.told.isEmpty()) {
            EXPECT_FALSE(logged.contains(QStringLiteral("Dive log %1:").arg(log).toUtf8())) << c.what;
        } else {
            EXPECT_EQ(m_page->lblModelStatus->text(), c.told) << c.what;
            EXPECT_TRUE(logged.contains(line.toUtf8())) << c.what << "\n" << logged.toStdString();
        }
        // Keeps a picture of the page with the status line showing; whether the save succeeds is
        // not checked.
        if (c.interval < 0)
            m_page->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/log_details_skipped_samples.png"));
    }
}

TEST_F(ProfileTest, SwitchingToTheProfileTabLoadsTheShownLog)
{
    const int log = Dive();
    Sample(log, 10, 5.0);
    m_page->SetValues(log, -1);
    EXPECT_EQ(Grid().rowCount(), 0); // the grid loads when its tab shows
    // Clicks the tab's button as a user would, instead of calling SetActivePage, so the page's own
    // reaction to the tab change has to load the grid.
    m_page->PageControlDiveInfo->PageButton(m_page->PageControlDiveInfo->PageIndex(m_page->TabProfile))
        ->click();
    QApplication::processEvents();
    EXPECT_EQ(TfraLogDetails::GridLogId(), log);
    EXPECT_EQ(Grid().rowCount(), 1);
}

struct AnnotationCase {
    const char *name;
    int bookmarkType; // of the edited row; 0: a sample row without a bookmark
    QString typed;    // empty: the text is cleared
    // Number of stored bookmarks for the dive once the edit has ended.
    int bookmarksAfter;
    QString textAfter; // of the bookmark at that time (empty: none)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const AnnotationCase &c, std::ostream *out)
{
    *out << c.name;
}

class AnnotationTest : public ProfileTest, public ::testing::WithParamInterface<AnnotationCase>
{
};

TEST_P(AnnotationTest, AnnotationsTypedInTheGridAddRenameOrDeleteBookmarks)
{
    const AnnotationCase &c = GetParam();
    const int log = Dive();
    Sample(log, 0, 0.0);
    Sample(log, 30, 12.5);
    Sample(log, 60, 20.0);
    // The bookmark lies at the same time and depth as the middle sample, so the edited row can be
    // told from the sample row by its annotation alone. -1 means that the case starts without a
    // bookmark.
    const int existing = c.bookmarkType != 0 ? Bookmark(log, c.bookmarkType, "Old text", 30, 12.5) : -1;
    ShowProfile(log);
    int changes = 0;
    m_page->OnChangeEnd = [&](QObject *) { ++changes; };
    const int row = RowOf("00:00:30", c.bookmarkType != 0 ? "Old text" : "");
    ASSERT_GE(row, 0);
    TypeInto(row, TfraLogDetails::colAnnotations, c.typed);
    EXPECT_EQ(Bookmarks(log), c.bookmarksAfter);
    // One edit must report exactly one change, also where clearing the text merely brings the old
    // bookmark back.
    EXPECT_EQ(changes, 1);
    if (c.textAfter.isEmpty()) {
        EXPECT_EQ(RowOf("00:00:30", QStringLiteral("Old text")), -1);
        // With the bookmark gone, the three sample rows must remain.
        EXPECT_EQ(Grid().rowCount(), 3);
    } else {
        // Exactly one bookmark may exist at 30 seconds. The query leaves it in the query slot,
        // which the reads below take their values from.
        ASSERT_EQ(m_data->RefreshDataSet2(
                      m_data->QuerySlot,
                      QStringLiteral("SELECT Name, Type, Altitude FROM Bookmarks WHERE LogID = ? "
                                     "AND Sampletime = 30"),
                      {log}),
                  1);
        EXPECT_EQ(m_data->ReadFieldAsString(m_data->QuerySlot, "Name"), c.textAfter);
        // A bookmark added by typing on a sample becomes a user bookmark, while a renamed one
        // keeps its type.
        EXPECT_EQ(m_data->ReadField(m_data->QuerySlot, "Type").toInt(),
                  c.bookmarkType != 0 ? c.bookmarkType : BookmarkType::Annotation);
        // For an added bookmark, 12.5 can only come from the sample that was typed on.
        EXPECT_DOUBLE_EQ(m_data->ReadField(m_data->QuerySlot, "Altitude").toDouble(), 12.5);
        EXPECT_GE(RowOf("00:00:30", c.textAfter), 0);
    }
    // The bookmark is found under its old key, so a rename has to update the row in place and not
    // delete it and insert another.
    if (existing >= 0 && c.bookmarksAfter == 1) {
        EXPECT_EQ(BookmarkValue(existing, "Name").toString(), c.textAfter);
    }
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// Clearing depends on the type: a user bookmark is deleted (1 row becomes 0), while a device
// bookmark or a gas change keeps its row and shows "Old text" again. Case names become part of the
// test names, so they must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Annotations, AnnotationTest,
    ::testing::Values(
        AnnotationCase{"OnASampleAddsAUserBookmark", 0, "Manta", 1, "Manta"},
        AnnotationCase{"OverAUserBookmarkRenamesIt", BookmarkType::Annotation, "Big turtle", 1, "Big turtle"},
        AnnotationCase{"OverADeviceBookmarkRenamesIt", BookmarkType::Bookmark, "Wreck", 1, "Wreck"},
        AnnotationCase{"ClearingAUserBookmarkDeletesIt", BookmarkType::Annotation, "", 0, ""},
        AnnotationCase{"ClearingADeviceBookmarkBringsItBack", BookmarkType::Bookmark, "", 1, "Old text"},
        AnnotationCase{"ClearingAGasChangeBringsItBack", BookmarkType::GasChange, "", 1, "Old text"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProfileTest, DeleteBookmarkAsksOnlyForADeviceBookmark)
{
    const int log = Dive();
    Sample(log, 10, 5.0);
    Bookmark(log, BookmarkType::Bookmark, "Set on the computer", 20, 8.0);
    Bookmark(log, BookmarkType::Annotation, "Mine", 30, 9.0);
    ShowProfile(log);
    // Selects the row, prepares the menu and runs its delete command. The row is searched anew on
    // each call, because an earlier delete shifts the rows. A failed ASSERT leaves just the
    // lambda.
    auto removeAt = [&](const char *time, const char *text) {
        const int row = RowOf(QString::fromLatin1(time), QString::fromLatin1(text));
        ASSERT_GE(row, 0);
        m_page->dxdbGrid->setCurrentIndex(Grid().index(row, TfraLogDetails::colAnnotations));
        m_page->popBookmarkPopup();
        EXPECT_TRUE(m_page->mnuDeleteBookmark->isVisible());
        m_page->mnuDeleteBookmarkClick();
    };
    // Cancel must leave both bookmarks stored; the same delete is then repeated with Ok and
    // removes one.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    removeAt("00:00:20", "Set on the computer");
    EXPECT_EQ(Bookmarks(log), 2);
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls().back().text, "Delete selected item?");
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    removeAt("00:00:20", "Set on the computer");
    EXPECT_EQ(Bookmarks(log), 1);
    // Forgets the dialogs recorded so far, so that the empty list checked below proves that
    // deleting the user bookmark asked nothing.
    m_dialogs.Clear();
    removeAt("00:00:30", "Mine");
    EXPECT_EQ(Bookmarks(log), 0);
    EXPECT_TRUE(m_dialogs.Calls().empty());
    EXPECT_EQ(Rows(), QStringList({"00:00:10|5.0 m|"}));
}

TEST_F(ProfileTest, TheDeleteKeyOnAUserBookmarkDeletesIt)
{
    const int log = Dive();
    Sample(log, 10, 5.0);
    Bookmark(log, BookmarkType::Annotation, "Mine", 30, 9.0);
    ShowProfile(log);
    m_page->dxdbGrid->setFocus();
    m_page->dxdbGrid->setCurrentIndex(
        Grid().index(RowOf("00:00:30", "Mine"), TfraLogDetails::colAnnotations));
    // The key goes to the grid itself with no editor open, so it acts on the selected bookmark and
    // not on text in a cell.
    QTest::keyClick(m_page->dxdbGrid, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(Bookmarks(log), 0);
}

struct PopupCase {
    const char *name;
    int bookmarkType; // 0: a sample row
    int column;
    bool add, edit, remove;
    // Compared in every case, even where the add item is hidden, so the caption has to follow the
    // row's kind and not the column: "Add bookmark" on a sample, "Edit bookmark" on a bookmark.
    QString addCaption;
};

void PrintTo(const PopupCase &c, std::ostream *out)
{
    *out << c.name;
}

class PopupTest : public ProfileTest, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(PopupTest, TheMenuOffersWhatTheCellAllows)
{
    const PopupCase &c = GetParam();
    const int log = Dive();
    Sample(log, 10, 5.0);
    if (c.bookmarkType != 0)
        Bookmark(log, c.bookmarkType, "Mark", 20, 8.0);
    ShowProfile(log);
    const int row = c.bookmarkType != 0 ? RowOf("00:00:20", "Mark") : RowOf("00:00:10", "");
    // The menu is worked out from the current cell, so both row and column have to be set before
    // the popup handler runs.
    m_page->dxdbGrid->setCurrentIndex(Grid().index(row, c.column));
    // Calls the handler directly, which sets the items' visibility without opening a menu that
    // would wait for input.
    m_page->popBookmarkPopup();
    EXPECT_EQ(m_page->mnuAddBookmark->isVisible(), c.add);
    EXPECT_EQ(m_page->mnuEdit->isVisible(), c.edit);
    EXPECT_EQ(m_page->mnuDeleteBookmark->isVisible(), c.remove);
    EXPECT_EQ(m_page->mnuAddBookmark->text(), c.addCaption);
}

// On the annotation column a gas change may be edited but not deleted, unlike the other two
// bookmark types. On the depth column a sample offers the edit item, whereas a bookmark offers
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cells, PopupTest,
    ::testing::Values(
        PopupCase{"AnnotationOfASample", 0, TfraLogDetails::colAnnotations, true, false, false,
                  "Add bookmark"},
        PopupCase{"AnnotationOfAUserBookmark", 150, TfraLogDetails::colAnnotations, true, false, true,
                  "Edit bookmark"},
        PopupCase{"AnnotationOfADeviceBookmark", 124, TfraLogDetails::colAnnotations, true, false, true,
                  "Edit bookmark"},
        PopupCase{"AnnotationOfAGasChange", 135, TfraLogDetails::colAnnotations, true, false, false,
                  "Edit bookmark"},
        PopupCase{"DepthOfASample", 0, TfraLogDetails::colDepth, false, true, false, "Add bookmark"},
        PopupCase{"DepthOfABookmark", 150, TfraLogDetails::colDepth, false, false, false, "Edit bookmark"},
        PopupCase{"TimeOfASample", 0, TfraLogDetails::colTime, false, false, false, "Add bookmark"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SampleEditCase {
    const char *name;
    int column;
    int depthUnit, temperatureUnit, pressureUnit;
    // Text in the unit chosen by the three unit fields; the stored value is metric whatever the
    // unit.
    QString typed;
    const char *trackpointColumn;
    double stored; // the value afterwards
};

void PrintTo(const SampleEditCase &c, std::ostream *out)
{
    *out << c.name;
}

class SampleEditTest : public ProfileTest, public ::testing::WithParamInterface<SampleEditCase>
{
};

TEST_P(SampleEditTest, ACorrectedSampleValueIsWrittenToThatSampleOnly)
{
    const SampleEditCase &c = GetParam();
    // The units are set before the log is shown, so the grid is filled and the typed text is read
    // in the same units.
    m_data->DepthUnit = static_cast<std::uint8_t>(c.depthUnit);
    m_data->TemperatureUnit = static_cast<std::uint8_t>(c.temperatureUnit);
    m_data->PressureUnit = static_cast<std::uint8_t>(c.pressureUnit);
    const int log = Dive();
    // The first sample and the first bookmark of a new logbook share their key number.
    const int sample = Sample(log, 10, 5.0);
    const int other = Sample(log, 20, 6.0);
    const int bookmark = Bookmark(log, BookmarkType::Annotation, "Same key", 20, 6.0);
    // The test relies on this clash of keys: if the numbers differed, an edit that wrote to the
    // wrong table would go unnoticed.
    ASSERT_EQ(sample, bookmark);
    ShowProfile(log);
    ASSERT_EQ(Grid().rowCount(), 3);
    TypeInto(RowOf("00:00:10", ""), c.column, c.typed);
    // The tolerance allows for rounding in the unit conversion, for example 12 ft stored as 3.6576
    // m.
    EXPECT_NEAR(SampleValue(sample, c.trackpointColumn).toDouble(), c.stored, 1e-9);
    // The other sample and the bookmark with the same key are untouched.
    EXPECT_DOUBLE_EQ(SampleValue(other, "ALTITUDE").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(BookmarkValue(bookmark, "Altitude").toDouble(), 6.0);
    EXPECT_EQ(BookmarkValue(bookmark, "Name").toString(), "Same key");
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// Worked values: 77 °F is (77 - 32) * 5 / 9 = 25 °C, and 150 bar is stored as 150000. Text without
// digits must leave the old value, 5.0 m or 180000, and not write a zero.
INSTANTIATE_TEST_SUITE_P(
    Values, SampleEditTest,
    ::testing::Values(
        SampleEditCase{"DepthInMetres", TfraLogDetails::colDepth, 0, 0, 2, "7.5", "ALTITUDE", 7.5},
        SampleEditCase{"DepthInFeet", TfraLogDetails::colDepth, 1, 0, 2, "12", "ALTITUDE", 12 * 0.3048},
        SampleEditCase{"DepthWithoutDigitsWritesNothing", TfraLogDetails::colDepth, 0, 0, 2, "deep",
                       "ALTITUDE", 5.0},
        SampleEditCase{"TemperatureInFahrenheit", TfraLogDetails::colTemp, 0, 1, 2, "77", "TEMPERATURE",
                       25.0},
        SampleEditCase{"TankPressureInBar", TfraLogDetails::colAir, 0, 0, 2, "150", "D_CUSTOM3", 150000.0},
        SampleEditCase{"TankPressureWithoutDigitsWritesNothing", TfraLogDetails::colAir, 0, 0, 2, "full",
                       "D_CUSTOM3", 180000.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProfileTest, ValueEditsOnABookmarkRowStoreNothing)
{
    const int log = Dive();
    const int sample = Sample(log, 10, 5.0);
    const int bookmark = Bookmark(log, BookmarkType::Annotation, "Mark", 10, 5.0);
    ShowProfile(log);
    // Sample and bookmark share their time, so the row is chosen by name. It is looked up once and
    // used for three edits, which holds because none of them may add, remove or move a row.
    const int row = RowOf("00:00:10", "Mark");
    for (int column : {TfraLogDetails::colDepth, TfraLogDetails::colTemp, TfraLogDetails::colAir})
        TypeInto(row, column, QStringLiteral("3"));
    // Both records are checked, since a value typed on the bookmark row could end up in the
    // bookmark or in the sample at the same time.
    EXPECT_DOUBLE_EQ(BookmarkValue(bookmark, "Altitude").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(SampleValue(sample, "ALTITUDE").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(SampleValue(sample, "TEMPERATURE").toDouble(), 24.0);
    EXPECT_DOUBLE_EQ(SampleValue(sample, "D_CUSTOM3").toDouble(), 180000.0);
}

struct FreeDiveCase {
    const char *name;
    int depthUnit;
    char separator;
    // Seconds, stored in the dive's DISTANCE column; the ascent lasts from the deepest sample to
    // this time.
    int diveTime;
    QString descent, ascent;
};

void PrintTo(const FreeDiveCase &c, std::ostream *out)
{
    *out << c.name;
}

class FreeDiveTest : public ProfileTest, public ::testing::WithParamInterface<FreeDiveCase>
{
};

TEST_P(FreeDiveTest, TheRatesComeFromTheDeepestSampleAndTheDiveTime)
{
    const FreeDiveCase &c = GetParam();
    platform::RegionalSettings regional;
    regional.decimalSeparator = QLatin1Char(c.separator);
    // The thousand separator is switched along with the decimal one, so the two are never the same
    // character.
    regional.thousandSeparator = QLatin1Char(c.separator == ',' ? '.' : ',');
    platform::ScopedRegional scoped(regional);
    m_data->DepthUnit = static_cast<std::uint8_t>(c.depthUnit);
    const int log = Dive({{QStringLiteral("I_CUSTOM1"), 3}, {QStringLiteral("DISTANCE"), c.diveTime}});
    Sample(log, 0, 0.0);
    Sample(log, 30, 12.0);
    // This sample counts as the deepest: 19.96 m rounds to 20.0 m at 60 s, giving 20 m/min down
    // and 20 m in the remaining 90 s, or 13.3 m/min, up. Had the next sample won, the two rates
    // would be swapped.
    Sample(log, 60, 19.96);
    Sample(log, 90, 19.97); // no deeper once rounded to a tenth
    Sample(log, 120, 6.0);
    m_page->SetValues(log, -1);
    // isHidden looks at the panel's own flag, so the check does not depend on whether its parents
    // are on screen.
    EXPECT_FALSE(m_page->panFreeDive->isHidden());
    EXPECT_EQ(m_page->txtDescRate->text(), c.descent);
    EXPECT_EQ(m_page->txtAscRate->text(), c.ascent);
}

// In feet the rounded 20.0 m gives 65.6 ft/min; the unrounded 19.96 m would give 65.5. When the
// dive time equals the time of the deepest sample, no time is left for the ascent, and dashes
// stand in place of a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Rates, FreeDiveTest,
    ::testing::Values(FreeDiveCase{"Metres", 0, '.', 150, "20 m/min", "13.3 m/min"},
                      FreeDiveCase{"MetresWithAComma", 0, ',', 150, "20 m/min", "13,3 m/min"},
                      FreeDiveCase{"Feet", 1, '.', 150, "65.6 ft/min", "43.7 ft/min"},
                      FreeDiveCase{"DiveTimeAtTheDeepestSample", 0, '.', 60, "20 m/min", "---"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProfileTest, FreeDiveScreenshot)
{
    const int log = Dive({{QStringLiteral("I_CUSTOM1"), 3},
                          {QStringLiteral("I_CUSTOM27"), 1},
                          {QStringLiteral("D_CUSTOM9"), 20.0},
                          {QStringLiteral("D_CUSTOM10"), 11.0}});
    Sample(log, 0, 0.0);
    Sample(log, 60, 20.0);
    // The last sample lies at 150 s, the same as the default dive time from Dive.
    Sample(log, 150, 0.0);
    m_page->SetValues(log, -1);
    QApplication::processEvents();
    EXPECT_EQ(m_page->txtDescRate->text(), "20 m/min");
    const QImage shot = m_page->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/log_details_free_dive.png")));
}

TEST_F(ProfileTest, Screenshot)
{
    const int log = Dive();
    // Sixteen samples form a symmetric dive: depth grows by 1 m in 6 s until 150 s and then
    // shrinks alike. As 150 is not a multiple of 20, the deepest samples are 23.3 m at 140 s and
    // 160 s. Temperature falls from 26 to 23 degrees.
    for (int t = 0; t <= 300; t += 20)
        Sample(log, t, t <= 150 ? t / 6.0 : (300 - t) / 6.0, 26 - t / 100.0);
    // The first two bookmarks lie on the sampled profile: 80 / 6 is 13.3 m and 120 / 6 is 20 m.
    // All three share their time with a sample, so the picture shows sample and bookmark rows in
    // pairs.
    Bookmark(log, BookmarkType::Annotation, "Turtle", 80, 13.3);
    Bookmark(log, BookmarkType::GasChange, "EAN32", 120, 20.0);
    Bookmark(log, BookmarkType::SafetyStop, "Safety stop", 260, 5.0);
    ShowProfile(log);
    const QImage shot = m_page->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/log_details_TabProfile.png")));
}

} // namespace
