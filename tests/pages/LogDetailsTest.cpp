// The log details page offscreen on a fixture logbook: loading a dive (its first cylinder, the mean-depth
// repair, the gas-model controls, the guard and the re-used data sets), writing the header back (depths,
// times, texts) and moving the dive's start.
#include "LogDetailsFixture.h"

#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "shell/QZActionData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

namespace
{

// Puts a dive into the logbook, has the page show it, acts on an editor and reads the stored
// columns back, so screen and database are checked together. The usual order is to insert rows,
// call ReadTree, then SetValues with the log's id and a link id, where -1 means the dive is shown
// directly. Many tests set a text and call its handler directly; where posting on leaving matters,
// real focus changes and key presses are used. Parameterised classes derived from LogDetailsTest
// run one body over a table of named cases. Starts and ends are day numbers with a fraction, so
// seconds are divided by 86400 before they are added.
constexpr int kDiveLog = 33;

// Counts the logbook-action events, as the logbook tree panel observes them.
class ActionCounter
{
public:
    int count = 0;

private:
    void OnAction(const TQZActionEvent &event)
    {
        // Other logbook actions pass by uncounted, so a count of 1 means exactly one
        // LogbookChanged event, not one event of whatever kind.
        if (event.value.Action == QZAction::LogbookChanged)
            ++count;
    }
    // The proxy is given this object's address, so a counter has to stay where it was built. The
    // tests keep it as a local made after ReadTree and before SetValues: events from reading the
    // tree are left out, while an event raised by merely showing a dive would spoil the expected
    // count.
    Varvik::SwToolkit::TValueEventObserverProxy<ActionCounter, TQZActionEvent> m_proxy{
        this, &ActionCounter::OnAction};
};

// Adds row helpers, a slot count and a beep count to the fixture, which supplies the page, the
// data layer and the users.
class LogDetailsTest : public LogDetailsFixture
{
protected:
    LogDetailsTest()
    {
        // The page's beep goes through this replaceable hook, so a rejected digit can be counted
        // instead of heard. The hook belongs to this one page object: a page created later in a
        // test does not have it.
        m_page->Beep = [this] { ++m_beeps; };
    }

    // Assigning destroys the data layer held before. The page is given a raw pointer to it by
    // SetDB, so a page bound to the old layer has to be replaced first, as the restart test does.
    void OpenData() { m_data = std::make_unique<TNembo9Data>(); }

    // A dive of Anna's: a downloaded one unless the columns say otherwise.
    int AddDive(const QString &name, int number, double start, const QVariantMap &columns = {})
    {
        // The defaults describe a half-hour dive: 1800 seconds, which is 1800 / 86400 = 0.0208 of
        // a day added to the start. I_CUSTOM27 = 0 marks it as downloaded, which leaves the dive
        // time, depth and gas-model editors disabled.
        QVariantMap more = {{QStringLiteral("DISTANCE"), 1800},
                            {QStringLiteral("ENDTIME"), start + 1800 / 86400.0},
                            {QStringLiteral("I_CUSTOM27"), 0}};
        // Inserting an existing key replaces its value, so a test's column wins over the default.
        // The defaults are not worked out again: a test that gives only DISTANCE = 2700 still has
        // an ENDTIME 1800 seconds after the start in the map.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            more.insert(it.key(), it.value());
        return logbook::AddDiveLog(*m_data, m_user, name, number, start, {}, more);
    }
    // Counts the rows that match a condition; its question marks are filled from params in order.
    int Rows(const char *table, const char *condition, const QVariantList &params)
    {
        return logbook::CountRows(*m_data, QString::fromLatin1(table), QString::fromLatin1(condition),
                                  params);
    }
    // The layer's slots that are free: taken one after the other until none is left, then given back.
    // The layer reports the failed last try, which is all this counts on.
    int FreeSlots()
    {
        // This check has to come before the counting, because the messages are cleared at the end.
        // Without it, an error reported by earlier page calls would vanish unnoticed.
        EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
        std::vector<int> taken;
        // A negative slot number is the layer's answer when none is left, and it ends the loop
        // without being stored in the list.
        for (int slot; (slot = m_data->CreateDataSet(QStringLiteral("SELECT 1"))) >= 0;)
            taken.push_back(slot);
        for (int slot : taken)
            m_data->KillDataSet(slot);
        // Drops the message about the failed last try, so that a later check for an empty message
        // list still means something.
        m_dialogs.Clear();
        return static_cast<int>(taken.size());
    }
    // Leaves an editor as a diver does: its exit handler runs.
    void Type(QLineEdit *edit, const QString &text) { edit->setText(text); }

    int m_beeps = 0;
};

// ------------------------------------------------------------------------------------------- loading

TEST_F(LogDetailsTest, OpensOnTheDiveDetailsWithTheSevenTabsInOrder)
{
    QStringList captions;
    for (int i = 0; i < m_page->PageControlDiveInfo->PageCount(); ++i)
        captions << m_page->PageControlDiveInfo->PageButton(i)->text();
    EXPECT_EQ(captions, QStringList({"Dive details", "DC Settings", "Air consumption", "Profile", "Notes",
                                     "Annotations", "Dive gear"}));
    EXPECT_EQ(m_page->PageControlDiveInfo->ActivePage(), m_page->TabDetails);
    // -1 stands for "none" here: no location is chosen and no data set has been made for a log row
    // yet. The first successful SetValues gives FLogSlot a value of 0 or more.
    EXPECT_EQ(m_page->FLocationId, -1);
    EXPECT_FALSE(m_page->FLoading);
    EXPECT_EQ(m_page->FLogSlot, -1);
}

// A description of the cylinder in the log row, and what showing the dive should do to the user's
// own cylinder list. The GasChanges row is expected in every case; only the entry in Cylinders
// depends on the description.
struct FirstCylinderCase {
    const char *name;
    QString description;
    int units;             // I_CUSTOM6
    bool alreadyListed;    // the user has a cylinder of that name already
    int cylinderRowsAfter; // the user's Cylinders rows after the first display
};

// GoogleTest finds this overload by the argument's type and uses it when it prints a parameter. A
// failure then shows the case name instead of a dump of the object's bytes. The other case types
// have the same helper for the same reason.
void PrintTo(const FirstCylinderCase &c, std::ostream *out)
{
    *out << c.name;
}

class FirstCylinderTest : public LogDetailsTest, public ::testing::WithParamInterface<FirstCylinderCase>
{
};

TEST_P(FirstCylinderTest, TheFirstDisplayMakesOneCylinderFromTheLogRow)
{
    const FirstCylinderCase &c = GetParam();
    // The existing entry is stored in lower case, "twin 7" against the log's "Twin 7". The row
    // count can stay at 1 only if the names are compared without regard to case.
    if (c.alreadyListed)
        logbook::InsertRow(*m_data, QStringLiteral("Cylinders"),
                           {{QStringLiteral("Owner"), m_user.user},
                            {QStringLiteral("Name"), c.description.toLower()},
                            {QStringLiteral("Capacity"), 10},
                            {QStringLiteral("Pressure"), 200000},
                            {QStringLiteral("Liters"), 1}},
                           QStringLiteral("Id"));
    // The pressures carry fractions on purpose: 232000.9 has to arrive as 232000 and 200000.7 as
    // 200000, which shows that they are cut off and not rounded. I_CUSTOM8 = 0 gives no oxygen
    // share, and the new cylinder is then expected to hold 21, plain air.
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart,
                            {{QStringLiteral("I_CUSTOM8"), 0},
                             {QStringLiteral("D_CUSTOM10"), 12.5},
                             {QStringLiteral("DISTANCE"), 2400},
                             {QStringLiteral("D_CUSTOM12"), 232000.9},
                             {QStringLiteral("D_CUSTOM13"), 200000.7},
                             {QStringLiteral("D_CUSTOM14"), 50000.2},
                             {QStringLiteral("D_CUSTOM11"), 11.1},
                             {QStringLiteral("I_CUSTOM6"), c.units},
                             {QStringLiteral("T_CUSTOM7"), c.description}});
    ReadTree();
    m_page->SetValues(log, -1);
    // The second display must find the cylinder made by the first. If it did not, the log would
    // have two GasChanges rows and the count below would fail.
    m_page->SetValues(log, -1);

    ASSERT_EQ(Rows("GasChanges", "LOGID = ?", {log}), 1);
    // The id is taken from the page's own cylinder data set, so the columns checked below belong
    // to the row the page is showing.
    const int id = m_data->GetDataSet(m_page->FCylinderSlot)->FieldByName("GasChangeID")->AsInteger();
    auto cylinder = [&](const char *column) {
        return logbook::ValueOf(*m_data, QStringLiteral("GasChanges"), QString::fromLatin1(column),
                                QStringLiteral("GasChangeID"), id);
    };
    EXPECT_EQ(cylinder("UserId").toInt(), m_user.user);
    EXPECT_EQ(cylinder("Oxygenmix").toInt(), 21);
    EXPECT_DOUBLE_EQ(cylinder("AvgDepth").toDouble(), 12.5);
    EXPECT_EQ(cylinder("Divetime").toInt(), 2400);
    EXPECT_EQ(cylinder("WorkPressure").toInt(), 232000);
    EXPECT_EQ(cylinder("StartPressure").toInt(), 200000);
    EXPECT_EQ(cylinder("EndPressure").toInt(), 50000);
    EXPECT_DOUBLE_EQ(cylinder("CylinderSize").toDouble(), 11.1);
    EXPECT_EQ(cylinder("CylinderUnits").toInt() != 0, c.units != 0);
    EXPECT_EQ(cylinder("Notes").toString(), c.description);

    EXPECT_EQ(Rows("Cylinders", "Owner = ?", {m_user.user}), c.cylinderRowsAfter);
    // Applies only when the display itself added the list entry. An entry that was there before
    // keeps its own capacity and pressure, 10 and 200000, and would not match the query.
    if (!c.alreadyListed && c.cylinderRowsAfter == 1) {
        // Liters is the reverse of the log's unit flag: I_CUSTOM6 = 0 is stored as Liters = 1, and
        // 1 as 0. The capacity and the cut-off working pressure are the same values as in the
        // GasChanges row.
        EXPECT_EQ(Rows("Cylinders",
                       "Owner = ? AND Name = ? AND Capacity = 11.1 AND Pressure = 232000 "
                       "AND Liters = ?",
                       {m_user.user, c.description, c.units == 0 ? 1 : 0}),
                  1);
        // The predefined-cylinder list shows it at once.
        EXPECT_EQ(m_data->GetDataSet(m_data->CylinderSlot)->RecordCount(), 1);
    }
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// The two length cases mark the limit of the name: "Twenty characters !!" has 20 characters and is
// added, "Twenty-one characters" has 21 and is left out rather than shortened. Three blanks count
// as empty. The last argument turns the case name into the test's suffix, so names have to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, FirstCylinderTest,
    ::testing::Values(FirstCylinderCase{"NewInLitres", "AL80", 0, false, 1},
                      FirstCylinderCase{"NewInCubicFeet", "Steel 12", 1, false, 1},
                      FirstCylinderCase{"AlreadyListedInAnotherCase", "Twin 7", 0, true, 1},
                      FirstCylinderCase{"EmptyAddsNoCylinder", "", 0, false, 0},
                      FirstCylinderCase{"BlankAddsNoCylinder", "   ", 0, false, 0},
                      FirstCylinderCase{"LongerThanTheNameColumn", "Twenty-one characters", 0, false, 0},
                      FirstCylinderCase{"TwentyCharactersFit", "Twenty characters !!", 0, false, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// One existing GasChanges row is enough to stop the creation, although the log row has the
// description "AL80". The user's cylinder list stays empty too, so both inserts hang on the same
// condition.
TEST_F(LogDetailsTest, ALogWithCylindersGetsNoFurtherOne)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart, {{QStringLiteral("T_CUSTOM7"), "AL80"}});
    logbook::InsertRow(*m_data, QStringLiteral("GasChanges"),
                       {{QStringLiteral("UserId"), m_user.user},
                        {QStringLiteral("LogID"), log},
                        {QStringLiteral("Oxygenmix"), 32}},
                       QStringLiteral("GasChangeID"));
    ReadTree();
    m_page->SetValues(log, -1);
    EXPECT_EQ(Rows("GasChanges", "LOGID = ?", {log}), 1);
    EXPECT_EQ(Rows("Cylinders", "Owner = ?", {m_user.user}), 0);
}

// A stored mean and maximum with the log's samples, and the mean expected in the log row after the
// dive has been shown.
struct MeanRepairCase {
    const char *name;
    double mean, max;
    std::vector<double> samples;
    double storedMean;
};

void PrintTo(const MeanRepairCase &c, std::ostream *out)
{
    *out << c.name;
}

class MeanRepairTest : public LogDetailsTest, public ::testing::WithParamInterface<MeanRepairCase>
{
};

TEST_P(MeanRepairTest, AMeanBelowTheMaximumIsRecomputedFromTheSamplesOnDisplay)
{
    const MeanRepairCase &c = GetParam();
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart,
                            {{QStringLiteral("D_CUSTOM10"), c.mean}, {QStringLiteral("D_CUSTOM9"), c.max}});
    // Another log's deep samples never count.
    const int other = AddDive(QStringLiteral("Other"), 2, kStart + 1);
    // If this 40 m sample were counted, the first case would give (10 + 30 + 40) / 3 = 26.7
    // instead of 20.
    logbook::AddSample(*m_data, other, 10, 40.0);
    int time = 0;
    // The samples are 10 seconds apart, at 10, 20 and 30 for the three-sample case, so no two
    // share a time.
    for (double depth : c.samples)
        logbook::AddSample(*m_data, log, time += 10, depth);
    ReadTree();
    m_page->SetValues(log, -1);
    EXPECT_DOUBLE_EQ(Stored(log, "D_CUSTOM10").toDouble(), c.storedMean);
    // The text must match the repaired value, so the repair has to be done before the depth is put
    // on the screen.
    EXPECT_EQ(m_page->txtAvgDepth->text(), m_data->DepthToStr(c.storedMean));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// A mean of 25 over a maximum of 20 cannot be right and is replaced. Of 0.5, 10 and 30 only the
// last two count, giving (10 + 30) / 2 = 20; with the shallow sample it would be 13.5. A depth of
// 1.0 is still too shallow, and with nothing left to average the result is 0, not a division by
// zero. The mean of 15 is possible and stays, even though the samples would give 30.
INSTANTIATE_TEST_SUITE_P(
    Depths, MeanRepairTest,
    ::testing::Values(MeanRepairCase{"SamplesBelowTheSurfaceZone", 25.0, 20.0, {0.5, 10.0, 30.0}, 20.0},
                      MeanRepairCase{"NoSampleDeepEnough", 25.0, 20.0, {0.5, 1.0}, 0.0},
                      MeanRepairCase{"NoSamplesAtAll", 25.0, 20.0, {}, 0.0},
                      MeanRepairCase{"SoundMeanIsLeftAlone", 15.0, 20.0, {0.5, 30.0}, 15.0}),
    [](const auto &info) { return std::string(info.param.name); });

// Combines the stored gas model with the hand-made flag and lists which controls should work. The
// two act separately: the model rules the air tab, the oxygen fields and the free-dive panel, the
// flag rules what may be edited.
struct GasModelCase {
    const char *name;
    QVariant gasModel; // I_CUSTOM1
    int manual;        // I_CUSTOM27
    bool airTabEnabled, oxygenEnabled, freeDivePanel, gasModelEditable;
};

void PrintTo(const GasModelCase &c, std::ostream *out)
{
    *out << c.name;
}

class GasModelTest : public LogDetailsTest, public ::testing::WithParamInterface<GasModelCase>
{
};

TEST_P(GasModelTest, TheGasModelDecidesWhichControlsWork)
{
    const GasModelCase &c = GetParam();
    const int log =
        AddDive(QStringLiteral("Reef"), 1, kStart,
                {{QStringLiteral("I_CUSTOM1"), c.gasModel}, {QStringLiteral("I_CUSTOM27"), c.manual}});
    ReadTree();
    m_page->SetValues(log, -1);
    const int airTab = m_page->PageControlDiveInfo->PageIndex(m_page->TabAir);
    EXPECT_EQ(m_page->PageControlDiveInfo->PageButton(airTab)->isEnabled(), c.airTabEnabled);
    EXPECT_EQ(m_page->btnCalculate->isEnabled(), c.airTabEnabled);
    EXPECT_EQ(m_page->dxOxygen->isEnabled(), c.oxygenEnabled);
    EXPECT_EQ(m_page->dxPO2->isEnabled(), c.oxygenEnabled);
    // isHidden tells whether the widget itself was hidden. isVisible would also be false because
    // its tab is not in front or the page has not been shown, which says nothing about the gas
    // model.
    EXPECT_EQ(!m_page->dblblMix1->isHidden(), c.oxygenEnabled);
    EXPECT_EQ(!m_page->edtOxygen->isHidden(), c.oxygenEnabled);
    EXPECT_EQ(!m_page->panFreeDive->isHidden(), c.freeDivePanel);
    EXPECT_EQ(m_page->dxGasModel->isEnabled(), c.gasModelEditable);
    EXPECT_EQ(m_page->dxDiveTime->isEnabled(), c.gasModelEditable);
    EXPECT_EQ(m_page->FManualLog, c.gasModelEditable);
    // A null gas model is expected as index -1, an empty combo box. Reading it as a number would
    // give 0, which is a real model in this table.
    const int index = c.gasModel.isValid() ? c.gasModel.toInt() : -1;
    EXPECT_EQ(m_page->dxGasModel->currentIndex(), index);
    // ShownGasModel is called on the class and not on the page, so it has to follow the dive shown
    // last, including the -1 for no model.
    EXPECT_EQ(TfraLogDetails::ShownGasModel(), index);
}

// Oxygen fields work for model 1 alone. Model 3 switches the air tab and the calculation off and
// brings up the free-dive panel, whether downloaded or made by hand. The last case shows that a
// flag of -1 counts as hand-made just like 1: what matters is that it is not 0.
INSTANTIATE_TEST_SUITE_P(Models, GasModelTest,
                         ::testing::Values(GasModelCase{"AirDownloaded", 0, 0, true, false, false, false},
                                           GasModelCase{"NitroxDownloaded", 1, 0, true, true, false, false},
                                           GasModelCase{"GaugeByHand", 2, 1, true, false, false, true},
                                           GasModelCase{"FreeByHand", 3, 1, false, false, true, true},
                                           GasModelCase{"FreeDownloaded", 3, 0, false, false, true, false},
                                           GasModelCase{"NoGasModel", QVariant(), -1, true, false, false,
                                                        true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogDetailsTest, ChoosingAGasModelOnAHandMadeLogStoresIt)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart,
                            {{QStringLiteral("I_CUSTOM1"), 0}, {QStringLiteral("I_CUSTOM27"), 1}});
    ReadTree();
    m_page->SetValues(log, -1);
    // The log starts with model 0, where the oxygen editors are disabled. After the change they
    // must be enabled at once, without another SetValues.
    m_page->dxGasModel->setCurrentIndex(1);
    m_page->dxGasModelChange(m_page->dxGasModel);
    EXPECT_EQ(Stored(log, "I_CUSTOM1").toInt(), 1);
    EXPECT_TRUE(m_page->dxOxygen->isEnabled());
    EXPECT_TRUE(m_page->dxPO2->isEnabled());
}

struct ModelFieldsCase {
    const char *name;
    int modelCode;
    bool mixLabels, oxygenFields;
};

void PrintTo(const ModelFieldsCase &c, std::ostream *out)
{
    *out << c.name;
}

class ModelFieldsTest : public LogDetailsTest, public ::testing::WithParamInterface<ModelFieldsCase>
{
};

TEST_P(ModelFieldsTest, TheModelDecidesWhichMixAndOxygenFieldsShow)
{
    const ModelFieldsCase &c = GetParam();
    // The model is stored as text, not as a code: FixString is asked for entry 14000 plus the
    // code, so code 14 uses entry 14014. The page has to recognise the model from that text.
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart,
                            {{QStringLiteral("T_CUSTOM1"), FixString(14000 + c.modelCode)}});
    ReadTree();
    m_page->SetValues(log, -1);
    EXPECT_EQ(!m_page->lblMix2->isHidden(), c.mixLabels);
    EXPECT_EQ(!m_page->lblMix3->isHidden(), c.mixLabels);
    for (QWidget *w : {static_cast<QWidget *>(m_page->lblOxygen), static_cast<QWidget *>(m_page->dxOxygen),
                       static_cast<QWidget *>(m_page->lblPO2), static_cast<QWidget *>(m_page->dxPO2)})
        EXPECT_EQ(!w->isHidden(), c.oxygenFields) << w->objectName().toStdString();
    EXPECT_FALSE(m_page->btnCalculate->isHidden());
}

// The mix labels and the oxygen fields are decided separately: one model has only the labels, one
// only the oxygen fields and one has both. The calculate button stays in all three cases.
INSTANTIATE_TEST_SUITE_P(Models, ModelFieldsTest,
                         ::testing::Values(ModelFieldsCase{"Nembo9", 14, true, false},
                                           ModelFieldsCase{"Nembo4", 18, false, true},
                                           ModelFieldsCase{"Nembo6", 15, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogDetailsTest, AFailureInsideLoadingIsShownAndLeavesTheGuardClear)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart);
    ReadTree();
    // A first display that works proves that the row and the page are in order. The single message
    // expected later can then come only from the dropped column.
    m_page->SetValues(log, -1);
    ASSERT_TRUE(m_dialogs.Messages().isEmpty());
    // The log row's query no longer has a column that loading reads.
    ASSERT_NE(m_data->ExecQuery(QStringLiteral("ALTER TABLE ITEMS DROP COLUMN I_CUSTOM27")), -1);
    m_page->SetValues(log, -1);
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages().at(0).startsWith("TfraLogDetails::SetValues: "));
    EXPECT_TRUE(m_dialogs.Messages().at(0).contains("I_CUSTOM27"));
    // A guard left set after the failure would make the edit handlers ignore whatever the diver
    // types from then on, because they write nothing while FLoading is true.
    EXPECT_FALSE(m_page->FLoading);
}

TEST_F(LogDetailsTest, AnEarlyStopLeavesTheGuardClear)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart);
    ReadTree();
    // Every slot of the layer is taken: the log row's data set cannot be made.
    std::vector<int> taken;
    // Unlike in FreeSlots, the slots are kept while the page loads. They have to be given back
    // before the second SetValues, which needs them.
    for (int slot; (slot = m_data->CreateDataSet(QStringLiteral("SELECT 1"))) >= 0;)
        taken.push_back(slot);
    m_page->SetValues(log, -1);
    EXPECT_FALSE(m_page->FLoading);
    // The failed call must leave -1 and not some stale number, or the page would go on to use a
    // data set that does not exist.
    EXPECT_EQ(m_page->FLogSlot, -1);
    for (int slot : taken)
        m_data->KillDataSet(slot);
    // Taking the last slot and the failed load may both have left messages. They are expected here
    // and are dropped before the dive is loaded again.
    m_dialogs.Clear();
    // The same call on the same page now works, so the early stop left nothing behind that blocks
    // a later load.
    m_page->SetValues(log, -1);
    EXPECT_GE(m_page->FLogSlot, 0);
    EXPECT_EQ(m_page->dblblDiveNumber->text(), "1");
}

TEST_F(LogDetailsTest, ShowingOneHundredDivesMakesNoDataSetAfterTheFirst)
{
    std::vector<int> logs;
    for (int i = 0; i < 100; ++i)
        logs.push_back(AddDive(QStringLiteral("Dive %1").arg(i), i + 1, kStart + i));
    ReadTree();
    // The first dive is shown before counting because the page makes its data sets then. From here
    // on they have to be reused, with only the log id changing.
    m_page->SetValues(logs.front(), -1);
    const int free = FreeSlots();
    for (int log : logs)
        m_page->SetValues(log, -1);
    // A single data set left open per dive would lower the count by about a hundred, or use up the
    // slots altogether. FreeSlots also checks that the hundred displays reported nothing.
    EXPECT_EQ(FreeSlots(), free);
    EXPECT_EQ(m_page->FLogId, logs.back());
    EXPECT_EQ(m_page->dblblDiveNumber->text(), "100");
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

TEST_F(LogDetailsTest, AnotherUsersLogShowsNothing)
{
    const int foreign = logbook::AddDiveLog(*m_data, m_other, QStringLiteral("Not mine"), 7, kStart, {},
                                            {{QStringLiteral("T_CUSTOM7"), "AL80"}});
    ReadTree();
    // The id exists, but its owner is the other user. The page stays empty without an error, and
    // the "AL80" description must not lead to a cylinder row in someone else's log.
    m_page->SetValues(foreign, -1);
    EXPECT_TRUE(m_page->dblblDiveNumber->text().isEmpty());
    EXPECT_EQ(Rows("GasChanges", "LOGID = ?", {foreign}), 0);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// ------------------------------------------------------------------------------------------- writing back

struct DepthCase {
    const char *name;
    int depthUnit;
    double storedMax, storedMean;
    QString typedMax, typedMean; // empty: left as shown
    bool notesOnly;
    double max, mean;
};

void PrintTo(const DepthCase &c, std::ostream *out)
{
    *out << c.name;
}

class DepthWriteTest : public LogDetailsTest, public ::testing::WithParamInterface<DepthCase>
{
};

TEST_P(DepthWriteTest, DepthsAreWrittenFromTheTextsTheDiverChanged)
{
    const DepthCase &c = GetParam();
    m_data->DepthUnit = static_cast<std::uint8_t>(c.depthUnit);
    // I_CUSTOM27 = 1 makes the log hand-made. On a downloaded one the depth editors would be
    // disabled.
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart,
                            {{QStringLiteral("D_CUSTOM9"), c.storedMax},
                             {QStringLiteral("D_CUSTOM10"), c.storedMean},
                             {QStringLiteral("I_CUSTOM27"), 1}});
    ReadTree();
    m_page->SetValues(log, -1);
    ASSERT_TRUE(m_page->txtMaxDepth->isEnabled());
    // Saving the notes writes the header while the depth texts are untouched. The depths must then
    // keep their stored values and not be read back from the screen, where a text may hold fewer
    // digits than the column.
    if (c.notesOnly) {
        m_page->DBRE_Notes->setPlainText(QStringLiteral("Turtles"));
        m_page->DBRE_NotesExit(m_page->DBRE_Notes);
        EXPECT_EQ(Stored(log, "MEMO").toString(), "Turtles");
    }
    if (!c.typedMax.isEmpty()) {
        m_page->txtMaxDepth->setText(c.typedMax);
        m_page->txtMaxDepthExit(m_page->txtMaxDepth);
    }
    if (!c.typedMean.isEmpty()) {
        m_page->txtAvgDepth->setText(c.typedMean);
        m_page->txtAvgDepthExit(m_page->txtAvgDepth);
    }
    EXPECT_NEAR(Stored(log, "D_CUSTOM9").toDouble(), c.max, 1e-9);
    EXPECT_NEAR(Stored(log, "D_CUSTOM10").toDouble(), c.mean, 1e-9);
    // The shown maximum has to agree with the stored one, also in feet, so the typed text is
    // replaced by the formatted value.
    EXPECT_EQ(m_page->txtMaxDepth->text(), m_data->DepthToStr(c.max));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// The mean may not exceed the maximum, and the field being edited decides which one gives way.
// Typing a mean of 25 over a maximum of 20 stores 20 for the mean; typing a maximum of 12 under a
// mean of 15 lowers the mean to 12. In feet, 65 becomes 65 * 0.3048 = 19.812 m.
INSTANTIATE_TEST_SUITE_P(
    Depths, DepthWriteTest,
    ::testing::Values(
        DepthCase{"MeanAboveTheMaximumStoresTheMaximum", 0, 20.0, 10.0, "", "25.0", false, 20.0, 20.0},
        DepthCase{"MaximumBelowTheMeanPullsTheMeanDown", 0, 20.0, 15.0, "12.0", "", false, 12.0, 12.0},
        DepthCase{"TypedInMetres", 0, 20.0, 10.0, "22.4", "", false, 22.4, 10.0},
        DepthCase{"TypedInFeet", 1, 20.0, 10.0, "65", "", false, 65 * 0.3048, 10.0},
        DepthCase{"NotesOnlyKeepTheDepthsInMetres", 0, 19.87, 9.93, "", "", true, 19.87, 9.93},
        DepthCase{"NotesOnlyKeepTheDepthsInFeet", 1, 19.87, 9.93, "", "", true, 19.87, 9.93}),
    [](const auto &info) { return std::string(info.param.name); });

// A typed time, the reaction expected to it and the seconds that should be in DISTANCE afterwards.
// The stored value is 1800 to begin with, so 1800 as a result means that nothing was written.
struct DiveTimeCase {
    const char *name;
    QString text;
    bool beeps;
    int selectedAt; // -1: nothing selected
    double distance;
};

void PrintTo(const DiveTimeCase &c, std::ostream *out)
{
    *out << c.name;
}

class DiveTimeTest : public LogDetailsTest, public ::testing::WithParamInterface<DiveTimeCase>
{
};

TEST_P(DiveTimeTest, TheDiveTimeIsCheckedAsItIsTypedAndWrittenAtOnce)
{
    const DiveTimeCase &c = GetParam();
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart, {{QStringLiteral("I_CUSTOM27"), 1}});
    ReadTree();
    m_page->SetValues(log, -1);
    ASSERT_TRUE(m_page->dxDiveTime->isEnabled());
    m_page->dxDiveTime->setText(c.text);
    m_page->dxDiveTimeChange(m_page->dxDiveTime);
    EXPECT_EQ(m_beeps, c.beeps ? 1 : 0);
    if (c.selectedAt >= 0) {
        // Exactly the wrong digit is selected, so the next key the diver presses replaces it.
        EXPECT_EQ(m_page->dxDiveTime->selectionStart(), c.selectedAt);
        EXPECT_EQ(m_page->dxDiveTime->selectedText().size(), 1);
    }
    EXPECT_DOUBLE_EQ(Stored(log, "DISTANCE").toDouble(), c.distance);
    // The end follows the new duration: 2700 seconds give the start plus 0.03125 of a day. If only
    // DISTANCE were written, the two columns would disagree.
    EXPECT_NEAR(Stored(log, "ENDTIME").toDouble(), kStart + c.distance / 86400.0, 1e-9);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// In "00:75:00" the 7 stands at index 3 and in "00:45:61" the second 6 stands at index 6; a tens
// digit above 5 is refused there. Blanks are read as zeros, so " 1: 2 :  " becomes 01, 020 and 00,
// which is 3600 + 20 * 60 = 4800 seconds. A zero time and letters are both ignored without a beep.
INSTANTIATE_TEST_SUITE_P(Times, DiveTimeTest,
                         ::testing::Values(DiveTimeCase{"TensOfMinutesTooLarge", "00:75:00", true, 3, 1800},
                                           DiveTimeCase{"TensOfSecondsTooLarge", "00:45:61", true, 6, 1800},
                                           DiveTimeCase{"SoundTimeIsStored", "00:45:00", false, -1, 2700},
                                           DiveTimeCase{"ZeroNeverOverwrites", "00:00:00", false, -1, 1800},
                                           DiveTimeCase{"BlanksCountAsZeros", " 1: 2 :  ", false, -1, 4800},
                                           DiveTimeCase{"NoDurationStoresNothing", "ab:cd:ef", false, -1,
                                                        1800}),
                         [](const auto &info) { return std::string(info.param.name); });

// The seconds expected in D_CUSTOM1 and the text expected after leaving the editor, starting from
// 5400 seconds, which is 01:30:00.
struct SurfaceTimeCase {
    const char *name;
    QString text;
    double stored;
    QString shown;
};

void PrintTo(const SurfaceTimeCase &c, std::ostream *out)
{
    *out << c.name;
}

class SurfaceTimeTest : public LogDetailsTest, public ::testing::WithParamInterface<SurfaceTimeCase>
{
};

TEST_P(SurfaceTimeTest, TheSurfaceTimeIsWrittenOnLeaving)
{
    const SurfaceTimeCase &c = GetParam();
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart, {{QStringLiteral("D_CUSTOM1"), 5400}});
    ReadTree();
    m_page->SetValues(log, -1);
    EXPECT_EQ(m_page->dxSurfaceTime->text(), "01:30:00");
    m_page->dxSurfaceTime->setText(c.text);
    m_page->dxSurfaceTimeExit(m_page->dxSurfaceTime);
    EXPECT_DOUBLE_EQ(Stored(log, "D_CUSTOM1").toDouble(), c.stored);
    EXPECT_EQ(m_page->dxSurfaceTime->text(), c.shown);
    // The dive time is never touched by it.
    EXPECT_DOUBLE_EQ(Stored(log, "DISTANCE").toDouble(), 1800);
}

// Zero is a valid surface time and is written, unlike a zero dive time. A missing seconds part
// counts as 0, so "02:05" is 2 * 3600 + 5 * 60 = 7500. A text that is no duration is thrown away
// and the stored 01:30:00 comes back. The text is always shown again in full form.
INSTANTIATE_TEST_SUITE_P(
    Times, SurfaceTimeTest,
    ::testing::Values(SurfaceTimeCase{"ZeroIsWritten", "00:00:00", 0, "00:00:00"},
                      SurfaceTimeCase{"BlanksCountAsZeros", " 1: 2 :  ", 4800, "01:20:00"},
                      SurfaceTimeCase{"HoursAndMinutes", "02:05", 7500, "02:05:00"},
                      SurfaceTimeCase{"NoDurationKeepsTheStoredOne", "later", 5400, "01:30:00"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogDetailsTest, SavingTheHeaderKeepsTheTextsAndTellsTheTreeAndTheChart)
{
    const int log = AddDive(QStringLiteral("Reef ~"), 1, kStart,
                            {{QStringLiteral("T_CUSTOM11"), "Sunny"},
                             {QStringLiteral("T_CUSTOM8"), "Ben"},
                             {QStringLiteral("T_CUSTOM14"), "Drift"},
                             {QStringLiteral("I_CUSTOM8"), 255},
                             {QStringLiteral("D_CUSTOM6"), 255.0}});
    ReadTree();
    ActionCounter actions;
    int headerChanges = 0;
    m_page->OnLogHeaderInfosChanged = [&](QObject *sender) {
        EXPECT_EQ(sender, m_page.get());
        ++headerChanges;
    };
    m_page->SetValues(log, -1);
    EXPECT_EQ(m_page->dxWeather->currentText(), "Sunny");
    m_page->dxVisibility->setEditText(QStringLiteral("20 m"));
    // Only the visibility was touched, yet the whole header may be written. The checks below make
    // sure that the weather and the other texts survive it.
    m_page->dxComboTextChange(m_page->dxVisibility);
    EXPECT_EQ(Stored(log, "T_CUSTOM10").toString(), "20 m");
    EXPECT_EQ(Stored(log, "T_CUSTOM11").toString(), "Sunny");
    EXPECT_EQ(Stored(log, "T_CUSTOM8").toString(), "Ben");
    EXPECT_EQ(Stored(log, "T_CUSTOM14").toString(), "Drift");
    // The "none" marks that the oxygen and PO2 editors cannot show stay stored.
    EXPECT_EQ(Stored(log, "I_CUSTOM8").toInt(), 255);
    EXPECT_DOUBLE_EQ(Stored(log, "D_CUSTOM6").toDouble(), 255.0);
    // A name the program gave ends in " ~" and is left to the default name.
    EXPECT_EQ(Stored(log, "NAME").toString(), "Reef ~");
    // The counter was there before the dive was shown, so this 1 covers both steps: nothing from
    // the display and one event from the edit.
    EXPECT_EQ(actions.count, 1);
    EXPECT_EQ(headerChanges, 1);
    // After saving, the tree's data set has to stand on the same dive again, so the selection does
    // not jump elsewhere.
    EXPECT_EQ(m_data->GetDataSet(m_data->TreeSlot)->FieldByName("ITEMID")->AsInteger(), log);
    // Leaving an editor without a change writes nothing.
    m_page->DataHasChanged(m_page->dxAirTemp);
    EXPECT_EQ(actions.count, 1);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

TEST_F(LogDetailsTest, NothingIsWrittenWhileLoading)
{
    // The log is hand-made so that its dive time could be edited. Only the guard is left as a
    // reason for the handlers to write nothing.
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart, {{QStringLiteral("I_CUSTOM27"), 1}});
    ReadTree();
    ActionCounter actions;
    m_page->SetValues(log, -1);
    // Setting the flag by hand imitates a load in progress, when filling the editors can call
    // their change handlers. Without the guard, showing a dive could write half-filled values back
    // to it.
    m_page->FLoading = true;
    m_page->dxDiveTime->setText(QStringLiteral("00:45:00"));
    m_page->dxDiveTimeChange(m_page->dxDiveTime);
    m_page->dteDiveTime->setTime(QTime(8, 0));
    m_page->DiveDateTimeExit(m_page->dteDiveTime);
    // The flag is lowered before the checks, leaving the page in its normal state; the skipped
    // edits must not be made up for afterwards.
    m_page->FLoading = false;
    EXPECT_DOUBLE_EQ(Stored(log, "DISTANCE").toDouble(), 1800);
    EXPECT_DOUBLE_EQ(Stored(log, "STARTTIME").toDouble(), kStart);
    EXPECT_EQ(actions.count, 0);
}

TEST_F(LogDetailsTest, AnEditedHeaderFieldIsThereAfterARestart)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart);
    ReadTree();
    m_page->SetValues(log, -1);
    m_page->DBRE_Notes->setPlainText(QStringLiteral("Manta at the cleaning station"));
    m_page->DBRE_NotesExit(m_page->DBRE_Notes);
    // The old page goes first, because it was bound to the data layer that the next line destroys.
    // Then a new layer is opened, its items are created for the user, and only then is the new
    // page bound to it. The text read at the end can therefore come only from the database.
    m_page = std::make_unique<TfraLogDetails>();
    m_data.reset();
    OpenData();
    ASSERT_EQ(m_data->CreateItems(m_user.user), 0);
    m_page->SetDB(m_data.get());
    m_page->SetValues(log, -1);
    EXPECT_EQ(m_page->DBRE_Notes->toPlainText(), "Manta at the cleaning station");
}

// Names an editor by its object name, since a table built before the page exists cannot hold a
// pointer to it. Typed and shown values are in the chosen unit; the stored one is in degrees
// Celsius or kilograms.
struct EditorCase {
    const char *name;
    const char *editor; // object name of the data-aware editor
    int temperatureUnit, weightUnit;
    QString typed;
    const char *column;
    double stored;
    QString shown; // the editor's text after leaving it
};

void PrintTo(const EditorCase &c, std::ostream *out)
{
    *out << c.name;
}

class EditorTest : public LogDetailsTest, public ::testing::WithParamInterface<EditorCase>
{
};

TEST_P(EditorTest, ADataAwareEditorStoresThroughItsUnitHandlerAndIsPostedOnLeaving)
{
    const EditorCase &c = GetParam();
    m_data->TemperatureUnit = static_cast<std::uint8_t>(c.temperatureUnit);
    m_data->WeightUnit = static_cast<std::uint8_t>(c.weightUnit);
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart,
                            {{QStringLiteral("I_CUSTOM13"), 30}, {QStringLiteral("D_CUSTOM5"), 8.0}});
    ReadTree();
    ActionCounter actions;
    m_page->SetValues(log, -1);
    auto *editor = m_page->findChild<TDBEdit *>(QString::fromLatin1(c.editor));
    ASSERT_NE(editor, nullptr);
    // Key presses need a window that can have the focus. processEvents lets the focus change take
    // effect before anything is typed.
    m_page->activateWindow();
    editor->setFocus();
    QApplication::processEvents();
    // With the old text selected, typing replaces it. Otherwise the digits would be mixed into a
    // value such as the stored 30.
    editor->selectAll();
    QTest::keyClicks(editor, c.typed);
    // Moving the focus elsewhere is what posts the change; no handler is called by hand here, so
    // the editor's own connection is checked as well.
    m_page->dxSurfaceTime->setFocus();
    QApplication::processEvents();
    EXPECT_NEAR(Stored(log, c.column).toDouble(), c.stored, 1e-6);
    // dsBrowse shows that the row was really posted. A data set still in an edit state would hold
    // the value in memory while the diver moves on.
    EXPECT_EQ(m_data->GetDataSet(m_page->FLogSlot)->State(), dsBrowse);
    EXPECT_EQ(editor->text(), c.shown);
    EXPECT_EQ(actions.count, 1);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// 77 °F is stored as (77 - 32) * 5 / 9 = 25 °C, and 11 lbs as 11 * 0.45454545, very nearly 5 kg.
// The shown text gets its unit back although only the number was typed.
INSTANTIATE_TEST_SUITE_P(
    Editors, EditorTest,
    ::testing::Values(
        EditorCase{"AirTemperatureInCelsius", "dxAirTemp", 0, 0, "24", "I_CUSTOM13", 24, "24 °C"},
        EditorCase{"AirTemperatureInFahrenheit", "dxAirTemp", 1, 0, "77", "I_CUSTOM13", 25, "77 °F"},
        EditorCase{"WaterTemperatureAtTheEnd", "dxWaterTempEnd", 0, 0, "19", "I_CUSTOM15", 19, "19 °C"},
        EditorCase{"WeightInKilograms", "dxWeight", 0, 0, "6", "D_CUSTOM5", 6, "6 kg"},
        EditorCase{"WeightInPounds", "dxWeight", 0, 1, "11", "D_CUSTOM5", 11 * 0.45454545, "11 lbs"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogDetailsTest, NoProfileLetsTheDiverGiveTheDiveTimeAndDepthsOfADownloadedLog)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart);
    ReadTree();
    m_page->SetValues(log, -1);
    for (QLineEdit *edit : {m_page->dxDiveTime, m_page->txtMaxDepth, m_page->txtAvgDepth})
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    // click() goes through the check box as a user's click would and does nothing on a disabled
    // box, so the box itself has to be usable on a downloaded log.
    m_page->dxchkNoProfile->click();
    for (QLineEdit *edit : {m_page->dxDiveTime, m_page->txtMaxDepth, m_page->txtAvgDepth})
        EXPECT_TRUE(edit->isEnabled()) << edit->objectName().toStdString();
    // The gas model stays as the instrument recorded it.
    EXPECT_FALSE(m_page->dxGasModel->isEnabled());
    m_page->dxDiveTime->setText(QStringLiteral("00:50:00"));
    m_page->dxDiveTimeChange(m_page->dxDiveTime);
    EXPECT_DOUBLE_EQ(Stored(log, "DISTANCE").toDouble(), 3000);
    EXPECT_EQ(Stored(log, "I_CUSTOM26").toInt(), 1);
    // Showing the dive again must restore the tick and the enabled editor from I_CUSTOM26, not
    // from what the page remembers.
    m_page->SetValues(log, -1);
    EXPECT_TRUE(m_page->dxchkNoProfile->isChecked());
    EXPECT_TRUE(m_page->dxDiveTime->isEnabled());
}

TEST_F(LogDetailsTest, TheNitroxOxygenIsStoredByItsEditor)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart,
                            {{QStringLiteral("I_CUSTOM1"), 1},
                             {QStringLiteral("I_CUSTOM8"), 32},
                             {QStringLiteral("D_CUSTOM6"), 1.4}});
    ReadTree();
    m_page->SetValues(log, -1);
    EXPECT_EQ(m_page->dxOxygen->Value(), 32);
    EXPECT_DOUBLE_EQ(m_page->dxPO2->Value(), 1.4);
    // The oxygen editor sits on this tab, and a widget on a tab that is not in front cannot take
    // the focus or receive keys.
    m_page->PageControlDiveInfo->SetActivePage(m_page->TabDCSettings);
    m_page->activateWindow();
    m_page->dxOxygen->setFocus();
    QApplication::processEvents();
    // One press of the up key steps 32 to 33. The value is stored when the focus moves to the PO2
    // editor, which must leave its own 1.4 as it was.
    QTest::keyClick(m_page->dxOxygen, Qt::Key_Up);
    m_page->dxPO2->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Stored(log, "I_CUSTOM8").toInt(), 33);
    EXPECT_DOUBLE_EQ(Stored(log, "D_CUSTOM6").toDouble(), 1.4);
}

// ------------------------------------------------------------------------------------------- date and time

TEST_F(LogDetailsTest, ChangingTheTimeOfDayMovesStartAndEndAndRenumbersByStart)
{
    const int first = AddDive(QStringLiteral("Morning"), 1, kStart, {{QStringLiteral("DISTANCE"), 2700}});
    // Two hours after the first dive, so at 14:00. Moving the first dive from 12:00 to 16:30 puts
    // it behind this one and makes renumbering necessary.
    const int second = AddDive(QStringLiteral("Noon"), 2, kStart + 2.0 / 24);
    ReadTree();
    int begins = 0, ends = 0;
    m_page->OnChangeBegin = [&](QObject *) { ++begins; };
    m_page->OnChangeEnd = [&](QObject *) {
        // Begin and end have to come in pairs, with no second begin before the first end. At the
        // first end this compares 1 with 0 + 1.
        EXPECT_EQ(begins, ends + 1);
        ++ends;
    };
    ActionCounter actions;
    m_page->SetValues(first, -1);
    EXPECT_EQ(m_page->dteDiveTime->time(), QTime(12, 0));
    // The morning dive was made in the afternoon.
    m_page->dteDiveTime->setTime(QTime(16, 30, 15));
    m_page->DiveDateTimeExit(m_page->dteDiveTime);
    // From 12:00 to 16:30:15 is 4.5 hours and 15 seconds, 16215 seconds in all. The tolerance of
    // 1e-8 of a day below is just under a millisecond.
    const double start = kStart + (4.5 * 3600 + 15) / 86400.0;
    EXPECT_NEAR(Stored(first, "STARTTIME").toDouble(), start, 1e-8);
    // The end is worked out as the new start plus DISTANCE. Shifting the old end would keep the
    // 1800 seconds it was created with and miss by 15 minutes.
    EXPECT_NEAR(Stored(first, "ENDTIME").toDouble(), start + 2700 / 86400.0, 1e-8);
    EXPECT_EQ(Stored(first, "I_CUSTOM11").toInt(), 2);
    EXPECT_EQ(Stored(second, "I_CUSTOM11").toInt(), 1);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(actions.count, 1);
    // Leaving the pickers again without a change writes nothing, but still releases the tree.
    m_page->DiveDateTimeExit(m_page->dteDiveDate);
    EXPECT_EQ(actions.count, 1);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

TEST_F(LogDetailsTest, ChangingTheDateKeepsTheTimeOfDay)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart);
    ReadTree();
    m_page->SetValues(log, -1);
    // Only the date picker is changed, yet the handler writes date and time together. The time of
    // day must come through unchanged, so start and end both move by exactly 3 days.
    m_page->dteDiveDate->setDate(m_page->dteDiveDate->date().addDays(-3));
    m_page->DiveDateTimeExit(m_page->dteDiveDate);
    EXPECT_NEAR(Stored(log, "STARTTIME").toDouble(), kStart - 3, 1e-8);
    EXPECT_NEAR(Stored(log, "ENDTIME").toDouble(), kStart - 3 + 1800 / 86400.0, 1e-8);
}

TEST_F(LogDetailsTest, ALogShownThroughAShortcutReselectsTheShortcut)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart);
    const int trip = logbook::AddItem(*m_data, ikFolder, QStringLiteral("Trip"), m_user.myDives, m_user.user,
                                      {{QStringLiteral("ICONID"), 2}});
    // The shortcut is an item of its own inside the folder, and I_CUSTOM24 holds the id of the
    // dive it points to.
    const int shortcut = logbook::AddItem(*m_data, ikShortcut, QStringLiteral("Reef"), trip, m_user.user,
                                          {{QStringLiteral("ICONID"), 13},
                                           {QStringLiteral("I_CUSTOM24"), log},
                                           {QStringLiteral("STARTTIME"), kStart}});
    ReadTree();
    // The first id says which dive to show and the second which tree item was chosen to reach it.
    // The edit changes the dive, but the tree has to return to the shortcut.
    m_page->SetValues(log, shortcut);
    EXPECT_EQ(m_page->FLinkId, shortcut);
    m_page->dteDiveTime->setTime(QTime(9, 15));
    m_page->DiveDateTimeExit(m_page->dteDiveTime);
    EXPECT_EQ(m_data->GetDataSet(m_data->TreeSlot)->FieldByName("ITEMID")->AsInteger(), shortcut);
    // The shortcut takes its target's start.
    EXPECT_NEAR(Stored(shortcut, "STARTTIME").toDouble(), std::floor(kStart) + 9.25 / 24, 1e-8);
    // With -1 there is no shortcut, and FLinkId must become the dive's own id instead of keeping
    // the shortcut from the call before.
    m_page->SetValues(log, -1);
    EXPECT_EQ(m_page->FLinkId, log);
}

// ------------------------------------------------------------------------------------------- the cylinder

TEST_F(LogDetailsTest, ACylinderEditorPostsTheCylinderAndNothingElse)
{
    m_data->PressureUnit = 2; // bar
    const int log =
        AddDive(QStringLiteral("Reef"), 1, kStart,
                {{QStringLiteral("D_CUSTOM13"), 200000}, {QStringLiteral("T_CUSTOM11"), "Sunny"}});
    ReadTree();
    ActionCounter actions;
    m_page->SetValues(log, -1);
    // The cylinder was made from the log row by this display, with 200000 as its start pressure.
    // It is shown as 200 bar, so one bar is 1000 stored units and the typed 210 has to be stored
    // as 210000.
    EXPECT_EQ(m_page->dxCylStartPres->text(), "200 bar");
    m_page->PageControlDiveInfo->SetActivePage(m_page->TabAir);
    m_page->activateWindow();
    m_page->dxCylStartPres->setFocus();
    QApplication::processEvents();
    m_page->dxCylStartPres->selectAll();
    QTest::keyClicks(m_page->dxCylStartPres, QStringLiteral("210"));
    // Leaving for another editor on the same tab posts the cylinder row. The row can be looked up
    // by LOGID because this log has only the one cylinder.
    m_page->dxMinutes->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(logbook::ValueOf(*m_data, QStringLiteral("GasChanges"), QStringLiteral("StartPressure"),
                               QStringLiteral("LOGID"), log)
                  .toInt(),
              210000);
    EXPECT_EQ(m_data->GetDataSet(m_page->FCylinderSlot)->State(), dsBrowse);
    // The log row is not written for a cylinder change.
    EXPECT_EQ(actions.count, 0);
    EXPECT_EQ(m_page->dxCylStartPres->text(), "210 bar");
}

TEST_F(LogDetailsTest, TheCylinderDiveTimeIsWrittenOnLeavingItsEditor)
{
    const int log = AddDive(QStringLiteral("Reef"), 1, kStart, {{QStringLiteral("DISTANCE"), 2400}});
    ReadTree();
    m_page->SetValues(log, -1);
    EXPECT_EQ(m_page->dxMinutes->text(), "00:40:00");
    auto stored = [&] {
        return logbook::ValueOf(*m_data, QStringLiteral("GasChanges"), QStringLiteral("Divetime"),
                                QStringLiteral("LOGID"), log)
            .toInt();
    };
    // The cases build on each other, so their order counts. 35:30 is stored as 35 * 60 + 30 = 2130
    // seconds; the zero time that follows is refused, so 2130 and its text stay; the blanks in the
    // third are read as zeros, giving 3600.
    for (const auto &[text, seconds, shown] :
         {std::tuple{"00:35:30", 2130, "00:35:30"}, std::tuple{"00:00:00", 2130, "00:35:30"},
          std::tuple{" 1:  :  ", 3600, "01:00:00"}}) {
        m_page->dxMinutes->setText(QString::fromLatin1(text));
        m_page->dxMinutesExit(m_page->dxMinutes);
        EXPECT_EQ(stored(), seconds) << text;
        EXPECT_EQ(m_page->dxMinutes->text(), QString::fromLatin1(shown)) << text;
    }
}

TEST_F(LogDetailsTest, TheGearListsShareTheWidthBesideTheButtonPanel)
{
    m_page->PageControlDiveInfo->SetActivePage(m_page->TabSheet1);
    // The odd and even widths test the whole-number division. The panel has to be 60 wide to fit
    // all three: (901 - 60) / 2 is 420, less 5 gives 415, and 1000 gives 470 - 5 = 465.
    for (const auto &[width, listWidth] : {std::pair{901, 415}, std::pair{1000, 465}, std::pair{1101, 515}}) {
        m_page->resize(width, 400);
        QApplication::processEvents();
        m_page->TabSheet1Resize(m_page->TabSheet1);
        const int buttons = m_page->panGearButtons->width();
        // Checks the table's own numbers against the panel's real width, so a changed panel shows
        // up here as the cause before the position checks fail.
        EXPECT_EQ(listWidth, (width - buttons) / 2 - 5) << width;
        EXPECT_EQ(m_page->panGearUsed->geometry(), QRect(0, 0, listWidth, m_page->TabSheet1->height()))
            << width;
        EXPECT_EQ(m_page->panGearButtons->x(), listWidth) << width;
        // The right-hand list starts where the button panel ends and is as wide as the left one.
        // At 901 that is from 475 to 890, which leaves 11 pixels free at the right edge.
        EXPECT_EQ(m_page->panGearAll->geometry(),
                  QRect(listWidth + buttons, 0, listWidth, m_page->TabSheet1->height()))
            << width;
    }
}

// ------------------------------------------------------------------------------------------- the look

TEST_F(LogDetailsTest, Screenshot)
{
    // Fills many columns with likely values so that the pictures show filled editors. Model 1 with
    // 32 and 1.4 also enables the oxygen fields on the settings tab.
    const int log = AddDive(QStringLiteral("Blue Hole"), 12, kStart,
                            {{QStringLiteral("D_CUSTOM9"), 31.4},
                             {QStringLiteral("D_CUSTOM10"), 14.2},
                             {QStringLiteral("D_CUSTOM1"), 5400},
                             {QStringLiteral("DISTANCE"), 2760},
                             {QStringLiteral("T_CUSTOM3"), "Dahab"},
                             {QStringLiteral("T_CUSTOM4"), "Blue Hole"},
                             {QStringLiteral("T_CUSTOM11"), "Sunny"},
                             {QStringLiteral("T_CUSTOM10"), "30 m"},
                             {QStringLiteral("T_CUSTOM8"), "Ben"},
                             {QStringLiteral("I_CUSTOM13"), 28},
                             {QStringLiteral("I_CUSTOM14"), 24},
                             {QStringLiteral("I_CUSTOM15"), 25},
                             {QStringLiteral("D_CUSTOM5"), 6.0},
                             {QStringLiteral("T_CUSTOM1"), "Nembo6"},
                             {QStringLiteral("T_CUSTOM5"), "40417"},
                             {QStringLiteral("I_CUSTOM1"), 1},
                             {QStringLiteral("I_CUSTOM8"), 32},
                             {QStringLiteral("D_CUSTOM6"), 1.4}});
    ReadTree();
    m_page->SetValues(log, -1);
    QApplication::processEvents();
    const QString folder = QStringLiteral(QZ_TEST_OUTPUT_DIR);
    for (QWidget *tab : {m_page->TabDetails, m_page->TabDCSettings, m_page->TabAir}) {
        m_page->PageControlDiveInfo->SetActivePage(tab);
        // Events are handled after each tab change so that the new tab is laid out before it is
        // grabbed.
        QApplication::processEvents();
        const QImage shot = m_page->grab().toImage();
        // Only the writing of the picture is checked, not its content; the files are meant to be
        // looked at. The object name in the file name keeps the three tabs apart.
        EXPECT_TRUE(shot.save(QDir(folder).filePath("log_details_" + tab->objectName() + ".png")));
    }
    EXPECT_EQ(m_page->dblblDiveNumber->text(), "12");
    EXPECT_EQ(m_page->txtMaxDepth->text(), "31.4 m");
    // 2760 seconds are 46 minutes. With the number and the depth, this shows that the grabbed page
    // held the dive and not empty editors.
    EXPECT_EQ(m_page->dxDiveTime->text(), "00:46:00");
}

} // namespace
