// The dive search dialog over a logbook built in code: the criteria, the column texts and footers, the
// copy to the clipboard, the double click and the slots it keeps.
#include "Search.h"

#include "ItemTypeImages.h"
#include "LogbookFixture.h"
#include "datastore/TNembo9Data.h"
#include "platform/Clipboard.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"
#include "platform/TDateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace
{

// Tests the search dialog over a temporary logbook. The fixture creates the data module and opens
// one user's tree, Dive adds logs, and Show hands the module and a notifier to the form and shows
// it, which already runs a search without criteria. Tests with criteria set them after Show and
// search again, then read the grid, its footers or the notifier's recorded calls. Dives and unit
// changes have to come before the Show that should reflect them. Folders, dialogs and regional
// settings are replaced for the life of the fixture.
class RecordingNotifier : public MNotifier
{
public:
    struct Call {
        QObject *sender;
        unsigned int code;
        int a;
        int b;
    };
    void Notify(QObject *sender, const unsigned int code, const int a, const int b) override
    {
        calls.push_back({sender, code, a, b});
    }
    std::vector<Call> calls;
};

// Whole days plus the time as a fraction of a day, the form in which start times are stored: 15:30
// adds 930 / 1440, about 0.646.
double Day(int year, int month, int day, int hour = 0, int minute = 0)
{
    return TDateTime::EncodeDate(year, month, day).Val() + TDateTime::EncodeTime(hour, minute, 0, 0).Val();
}

class SearchTest : public ::testing::Test
{
protected:
    SearchTest()
        : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
          m_installDialogs(m_dialogs), m_regional(platform::RegionalSettings{})
    {
        // Created in the body, when the members above have already put the temporary folder and
        // the scripted dialogs in place.
        m_db = std::make_unique<TNembo9Data>();
        m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna"));
        logbook::OpenUserTree(*m_db, m_user.user);
        m_form = std::make_unique<TfrmSearch>();
    }

    // A dive log of the user with its maximum depth (metres), dive time (seconds), gas mode and device.
    int Dive(const QString &name, double start, double depth, int seconds, int gasMode = 0,
             const QString &device = QStringLiteral("Nembo 9"))
    {
        // The columns have general names: D_CUSTOM9 takes the depth, DISTANCE the dive time,
        // I_CUSTOM1 the gas mode and T_CUSTOM1 the device. The returned id is what bookmarks and
        // the double click refer to.
        return logbook::AddDiveLog(*m_db, m_user, name, 1, start, {},
                                   {{QStringLiteral("D_CUSTOM9"), depth},
                                    {QStringLiteral("DISTANCE"), seconds},
                                    {QStringLiteral("I_CUSTOM1"), gasMode},
                                    {QStringLiteral("T_CUSTOM1"), device},
                                    {QStringLiteral("ICONID"), 3}});
    }

    // As the main window does: hidden, given the data module, shown.
    void Show()
    {
        // Qt does nothing when a visible window is shown again, so without hiding it first a
        // second Show would bring no new showing.
        m_form->hide();
        m_form->SetDB(m_db.get(), &m_notifier);
        m_form->show();
    }

    QStringList Names() const
    {
        QStringList names;
        // Found by its caption, so the column may move. If the caption were missing, the index
        // would be -1 and value() would give empty names, which fail the comparison.
        const int column = m_form->ShownCaptions().indexOf(QStringLiteral("Name"));
        for (const QStringList &row : m_form->ShownRows())
            names << row.value(column);
        return names;
    }

    // The order of these members matters. They are destroyed from the last to the first: the form
    // goes before the notifier and the data module it was given, and the temporary folder goes
    // last, after the database in it is closed.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TNembo9Data> m_db;
    logbook::UserTree m_user;
    RecordingNotifier m_notifier;
    std::unique_ptr<TfrmSearch> m_form;
};

TEST_F(SearchTest, WithoutCriteriaEveryDiveLogOfTheUserIsListedByName)
{
    // The lower-case name checks that sorting ignores case: by character code "reef" would come
    // after "Wall". The dates are not in name order either, so sorting by date would fail as well.
    Dive(QStringLiteral("reef"), Day(2026, 5, 1), 12, 1800);
    Dive(QStringLiteral("Anchor"), Day(2026, 5, 3), 20, 2400);
    Dive(QStringLiteral("Wall"), Day(2026, 5, 2), 30, 3000);
    // Neither another user's dive nor a simulation of the user is a dive log of the user.
    const logbook::UserTree other = logbook::AddUserWithTree(*m_db, QStringLiteral("Bert"));
    logbook::AddDiveLog(*m_db, other, QStringLiteral("Bert's dive"), 1, Day(2026, 5, 1));
    logbook::AddItem(*m_db, 42, QStringLiteral("Plan"), m_user.simulations, m_user.user);

    Show();

    EXPECT_EQ(Names(), (QStringList{"Anchor", "reef", "Wall"}));
    EXPECT_EQ(m_form->colNameDrawSummaryFooter(), QStringLiteral("Dives: 3"));
    // 1800 + 2400 + 3000 = 7200 seconds. The leading space belongs to the text.
    EXPECT_EQ(m_form->colDurationDrawSummaryFooter(), QStringLiteral(" 02:00:00"));
    EXPECT_EQ(m_form->colMaxDepthDrawSummaryFooter(), QStringLiteral("Max: 30.0 m"));
}

struct CriterionCase {
    const char *name;
    // Runs after Show, when the form has its data and the list of device models is filled.
    std::function<void(TfrmSearch &)> set;
    QStringList expected;
    // Comes last with a default, so that cases in metres can leave it out.
    bool feet = false;
};

void PrintTo(const CriterionCase &c, std::ostream *out)
{
    *out << c.name;
}

class SearchCriteria : public SearchTest, public ::testing::WithParamInterface<CriterionCase>
{
};

TEST_P(SearchCriteria, SelectsTheDivesThatMeetIt)
{
    // The four dives sit on both sides of the limits used below: one second under 40 minutes and
    // one over 60, one minute before 10 June, and the start of 13 June.
    Dive(QStringLiteral("a shallow"), Day(2026, 6, 9, 23, 59), 9.0, 2399, 1, QStringLiteral("Nembo 9"));
    // 9.144 m is exactly 30 ft. The device name holds both kinds of quote, which would break a
    // query that pasted it in unescaped.
    Dive(QStringLiteral("b 30 ft"), Day(2026, 6, 10), 9.144, 2400, 0, QStringLiteral("O'Reilly \"X\""));
    Dive(QStringLiteral("c 100 ft"), Day(2026, 6, 12, 15, 30), 30.48, 3600, 4, QStringLiteral("Nembo 9"));
    const int deco = Dive(QStringLiteral("d deep"), Day(2026, 6, 13), 30.6, 3601, 1, QStringLiteral("Tarn"));
    logbook::AddBookmark(*m_db, deco, m_user.user, 126, QStringLiteral("Deco"), 600);
    // A second bookmark on the same dive: the search must still list the dive once, not once per
    // bookmark.
    logbook::AddBookmark(*m_db, deco, m_user.user, 126, QStringLiteral("Deco"), 700);

    // Set before Show, so that the form reads the typed limits in this unit.
    m_db->DepthUnit = GetParam().feet ? 1 : 0;
    Show();
    GetParam().set(*m_form);
    m_form->btnSearchClick();

    EXPECT_EQ(Names(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Search, SearchCriteria,
                         ::testing::Values(CriterionCase{"DepthInFeetBetween30And100",
                                                         [](TfrmSearch &f) {
                                                             // 30 ft is 9.144 m and 100 ft is 30.48 m, and both
                                                             // limits are included. 9.0 m is about 29.5 ft and
                                                             // 30.6 m about 100.4 ft, so those two dives fall
                                                             // out.
                                                             f.cbByDepth->setChecked(true);
                                                             f.edtDepthMin->setText(QStringLiteral("30"));
                                                             f.edtDepthMax->setText(QStringLiteral("100"));
                                                         },
                                                         {"b 30 ft", "c 100 ft"},
                                                         true},
                                           CriterionCase{"DepthInMetresWithAnUnreadableMinimum",
                                                         [](TfrmSearch &f) {
                                                             f.cbByDepth->setChecked(true);
                                                             // Text that is not a number sets no lower limit: the
                                                             // 9.0 m dive is found too, while the maximum still
                                                             // holds and includes 9.144 m.
                                                             f.edtDepthMin->setText(QStringLiteral("deep"));
                                                             f.edtDepthMax->setText(QStringLiteral("9.144"));
                                                         },
                                                         {"a shallow", "b 30 ft"}},
                                           CriterionCase{"DiveTimeFrom40To60MinutesBothIncluded",
                                                         [](TfrmSearch &f) {
                                                             // Minutes against stored seconds: 40 is 2400 and 60
                                                             // is 3600, so 2399 and 3601 just miss.
                                                             f.cbByDiveTime->setChecked(true);
                                                             f.edtDiveTime->setText(QStringLiteral("40"));
                                                             f.edtDiveTimeMax->setText(QStringLiteral("60"));
                                                         },
                                                         {"b 30 ft", "c 100 ft"}},
                                           CriterionCase{"DatesIncludeTheWholeToDay",
                                                         [](TfrmSearch &f) {
                                                             f.cbByDate->setChecked(true);
                                                             f.dteDateFrom->setDate(QDate(2026, 6, 10));
                                                             // The dive of 12 June starts at 15:30. A limit at
                                                             // midnight of the last day would lose it, while a
                                                             // dive at 00:00 on 13 June must stay out.
                                                             f.dteDateTo->setDate(QDate(2026, 6, 12));
                                                         },
                                                         {"b 30 ft", "c 100 ft"}},
                                           CriterionCase{"GasModeNitrox",
                                                         [](TfrmSearch &f) {
                                                             f.cbByGasModel->setChecked(true);
                                                             // The list position equals the stored gas mode: 1 is
                                                             // the mode given to the first and the last dive.
                                                             f.dxGasModel->setCurrentIndex(1);
                                                         },
                                                         {"a shallow", "d deep"}},
                                           CriterionCase{"DeviceModelWithQuotesIsSearchedAsText",
                                                         [](TfrmSearch &f) {
                                                             f.cbDeviceModel->setChecked(true);
                                                             // findText gives -1 for a model that is not in the
                                                             // list, so this also relies on Show having filled it
                                                             // with the name unchanged.
                                                             f.dxDeviceModel->setCurrentIndex(
                                                                 f.dxDeviceModel->findText("O'Reilly \"X\""));
                                                         },
                                                         {"b 30 ft"}},
                                           CriterionCase{"DecoBookmark",
                                                         [](TfrmSearch &f) { f.chkDeco->setChecked(true); },
                                                         {"d deep"}},
                                           CriterionCase{"EveryCriterionTogether",
                                                         [](TfrmSearch &f) {
                                                             // Criteria narrow each other: the month fits all
                                                             // four dives, 30 to 31 m leaves 30.48 and 30.6, and
                                                             // gas mode and bookmark leave the last. Joined by
                                                             // "or", they would list all four.
                                                             f.cbByDate->setChecked(true);
                                                             f.dteDateFrom->setDate(QDate(2026, 6, 1));
                                                             f.dteDateTo->setDate(QDate(2026, 6, 30));
                                                             f.cbByDepth->setChecked(true);
                                                             f.edtDepthMin->setText(QStringLiteral("30"));
                                                             f.edtDepthMax->setText(QStringLiteral("31"));
                                                             f.cbByGasModel->setChecked(true);
                                                             f.dxGasModel->setCurrentIndex(1);
                                                             f.chkDeco->setChecked(true);
                                                         },
                                                         {"d deep"}}),
                         [](const ::testing::TestParamInfo<CriterionCase> &info) {
                             // GoogleTest accepts letters, digits and underscores in such a name,
                             // so the case names have no spaces.
                             return std::string(info.param.name);
                         });

TEST_F(SearchTest, DeviceModelListHoldsEachModelOfTheUsersDivesOnce)
{
    Dive(QStringLiteral("one"), Day(2026, 1, 1), 10, 600, 0, QStringLiteral("Tarn"));
    Dive(QStringLiteral("two"), Day(2026, 1, 2), 10, 600, 0, QStringLiteral("Nembo 9"));
    Dive(QStringLiteral("three"), Day(2026, 1, 3), 10, 600, 0, QStringLiteral("Tarn"));
    Show();
    QStringList models;
    for (int i = 0; i < m_form->dxDeviceModel->count(); ++i)
        models << m_form->dxDeviceModel->itemText(i);
    // Sorted here so that the order in the list is not part of the test, just its content.
    models.sort();
    EXPECT_EQ(models, (QStringList{"Nembo 9", "Tarn"}));
}

TEST_F(SearchTest, ColumnTextsAndFootersFollowTheUsersUnits)
{
    struct Text {
        QVariant value;
        const char *depth;
        const char *duration;
        const char *gasMode;
    };
    // One value goes through the three text functions, which treat fractions differently: 2.7 is
    // rounded to 3 seconds, but cut to gas mode 2, "Gauge". 3725 seconds is 1 h 2 min 5 s, and a
    // mode beyond 4 gives a single space. A null value reads like 0: no depth, no duration, "Air".
    const Text texts[] = {
        {0, "", "", "Air"},
        {1, "1.0 m", " 00:00:01", "Nitrox"},
        {2.7, "2.7 m", " 00:00:03", "Gauge"},
        {3, "3.0 m", " 00:00:03", "Free"},
        {4.9, "4.9 m", " 00:00:05", "Mixed Air"},
        {3725, "3725.0 m", " 01:02:05", " "},
        {-1, "-1.0 m", " -00:00:01", " "},
        {QVariant(), "", "", "Air"},
    };
    Show();
    for (const Text &t : texts) {
        SCOPED_TRACE(t.value.toString().toStdString());
        EXPECT_EQ(m_form->colMaxDepthGetText(t.value), QLatin1String(t.depth));
        if (t.value.toDouble() >= 0) {
            EXPECT_EQ(TfrmSearch::colDurationGetText(t.value), QLatin1String(t.duration));
        }
        EXPECT_EQ(TfrmSearch::colGasModeGetText(t.value), QLatin1String(t.gasMode));
    }

    Dive(QStringLiteral("one"), Day(2026, 1, 1), 9.144, 1800, 4);
    Dive(QStringLiteral("two"), Day(2026, 1, 2), 30.48, 3600, 1);
    // Changed after the form was already shown in metres, so the next Show has to pick up the new
    // unit for cells, footer and label.
    m_db->DepthUnit = 1;
    Show();
    const QStringList captions = m_form->ShownCaptions();
    // Row 1 is "two", since the rows come sorted by name. Its 30.48 m becomes 100 ft, written
    // without the decimal that metres have.
    const QStringList two = m_form->ShownRows().value(1);
    EXPECT_EQ(two.value(captions.indexOf("Max. depth")), QStringLiteral("100 ft"));
    EXPECT_EQ(two.value(captions.indexOf("Dive time")), QStringLiteral(" 01:00:00"));
    EXPECT_EQ(m_form->ShownRows().value(0).value(captions.indexOf("Gas mode")), QStringLiteral("Mixed Air"));
    EXPECT_EQ(m_form->colMaxDepthDrawSummaryFooter(), QStringLiteral("Max: 100 ft"));
    // 1800 + 3600 = 5400 seconds, one and a half hours.
    EXPECT_EQ(m_form->colDurationDrawSummaryFooter(), QStringLiteral(" 01:30:00"));
    EXPECT_EQ(m_form->lblM_FT->text(), QStringLiteral("ft"));
}

TEST_F(SearchTest, EmptyResultHasEmptyFootersButTheCount)
{
    Show();
    EXPECT_TRUE(m_form->ShownRows().isEmpty());
    // The count has a meaning for no rows, but a total or a maximum has none, so those footers
    // stay empty and show no zero.
    EXPECT_EQ(m_form->colNameDrawSummaryFooter(), QStringLiteral("Dives: 0"));
    EXPECT_EQ(m_form->colDurationDrawSummaryFooter(), QString());
    EXPECT_EQ(m_form->colMaxDepthDrawSummaryFooter(), QString());
}

TEST_F(SearchTest, DoubleClickSelectsTheRowsDiveAndTheFormStaysOpen)
{
    Dive(QStringLiteral("Anchor"), Day(2026, 5, 3), 20, 2400);
    const int wall = Dive(QStringLiteral("Wall"), Day(2026, 5, 2), 30, 3000);
    Show();
    // Sorted by name, "Wall" is the second row although it was dived first. The next line makes
    // sure that column 5 is the name before the click relies on the row.
    const QModelIndex row = m_form->gridItems->model()->index(1, 5);
    ASSERT_EQ(row.data().toString(), QStringLiteral("Wall"));
    // The signal is emitted directly, so no mouse position has to be worked out.
    emit m_form->gridItems->doubleClicked(row);

    ASSERT_EQ(m_notifier.calls.size(), 1u);
    EXPECT_EQ(m_notifier.calls[0].sender, m_form.get());
    EXPECT_EQ(m_notifier.calls[0].code, NotifyCode::SelectItem);
    // The dive's database id, not its row in the grid.
    EXPECT_EQ(m_notifier.calls[0].a, wall);
    EXPECT_EQ(m_notifier.calls[0].b, -1);
    EXPECT_TRUE(m_form->isVisible());
}

TEST_F(SearchTest, EveryShowingAndSearchReusesTheSameTwoSlots)
{
    Dive(QStringLiteral("Anchor"), Day(2026, 5, 3), 20, 2400);
    Show();
    // Read after the first Show; a negative number would mean that no slot was taken, and
    // comparing two of those later would prove nothing.
    const int search = m_form->SearchSlot();
    const int models = m_form->DeviceModelSlot();
    ASSERT_GE(search, 0);
    ASSERT_GE(models, 0);
    // Adding a dive per round makes the result change, so a slot kept with its old rows would show
    // in the final count: 1 + 10 = 11.
    for (int showing = 0; showing < 10; ++showing) {
        m_form->hide();
        Dive(QStringLiteral("Dive %1").arg(showing), Day(2026, 5, 4 + showing), 20, 2400);
        Show();
        m_form->btnSearchClick();
    }
    EXPECT_EQ(m_form->SearchSlot(), search);
    EXPECT_EQ(m_form->DeviceModelSlot(), models);
    EXPECT_EQ(m_form->ShownRows().size(), 11);
}

TEST_F(SearchTest, CopiedTextParsesBackIntoTheGridsRows)
{
    // A tab inside a name would split one field into two when the copied text is pasted into a
    // table.
    Dive(QStringLiteral("Anchor\twith a tab"), Day(2026, 5, 3), 20, 2400);
    Dive(QStringLiteral("Wall"), Day(2026, 5, 2), 30.5, 3000, 1);
    platform::MemoryClipboard clipboard;
    // Declared after the clipboard it installs, so it is undone first and the program isn't left
    // with a destroyed one.
    platform::ScopedClipboard scoped(clipboard);
    Show();
    m_form->lblCopyProfileClick();

    // Skipping empty parts drops the piece after a final line break, which leaves the captions and
    // two dives.
    QStringList lines = clipboard.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.takeFirst().split(QLatin1Char('\t')), m_form->ShownCaptions());
    QList<QStringList> rows = m_form->ShownRows();
    // The grid keeps the tab and the copy has a space in its place, so the expected row is
    // adjusted before comparing.
    rows[0][m_form->ShownCaptions().indexOf("Name")] = QStringLiteral("Anchor with a tab");
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].split(QLatin1Char('\t')), rows[i]);
}

TEST_F(SearchTest, EachCheckBoxEnablesItsInputsExactlyWhileChecked)
{
    Show();
    struct Box {
        QCheckBox *box;
        std::function<void()> click;
        std::vector<QWidget *> inputs;
    };
    TfrmSearch &f = *m_form;
    const Box boxes[] = {
        {f.cbByDate, [&f] { f.cbByDateClick(); }, {f.dteDateFrom, f.dteDateTo}},
        {f.cbByDepth, [&f] { f.cbByDepthClick(); }, {f.edtDepthMin, f.edtDepthMax}},
        {f.cbByDiveTime, [&f] { f.cbByDiveTimeClick(); }, {f.edtDiveTime, f.edtDiveTimeMax}},
        {f.cbByGasModel, [&f] { f.cbByGasModelClick(); }, {f.dxGasModel}},
        {f.cbDeviceModel, [&f] { f.cbDeviceModelClick(); }, {f.dxDeviceModel}},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.box->objectName().toStdString());
        for (QWidget *input : b.inputs)
            EXPECT_FALSE(input->isEnabled());
        // click() sends the clicked signal as a user's click does, which setChecked would not, so
        // this also tests that the box is connected to its handler. The first click checks the
        // box, the second clears it.
        b.box->click();
        for (QWidget *input : b.inputs)
            EXPECT_TRUE(input->isEnabled());
        b.box->click();
        for (QWidget *input : b.inputs)
            EXPECT_FALSE(input->isEnabled());
    }
}

TEST_F(SearchTest, ScreenshotOfTheDialogWithResults)
{
    TImageList images = MakeItemTypeImages();
    // Varied rows for the picture: depth rises from 10 to 37.5 m and time from 30 to 52 minutes,
    // with three gas modes and two devices in turn.
    for (int i = 0; i < 12; ++i)
        Dive(QStringLiteral("Dive %1 at the reef").arg(i + 1), Day(2026, 3, 1 + i, 10), 10 + 2.5 * i,
             1800 + 120 * i, i % 3, i % 2 ? QStringLiteral("Nembo 9") : QStringLiteral("Tarn"));
    m_form->SetStateImages(&images);
    Show();
    const QString path = QStringLiteral(QZ_TEST_OUTPUT_DIR "/search_dialog.png");
    // save() returns false if the picture can't be written, so a missing output folder fails the
    // test.
    EXPECT_TRUE(m_form->grab().save(path));
}

} // namespace
