// The per-dive report printed through the report output service on a fixture logbook and read back with
// poppler's tools, and its charts checked on the chart layer's objects: which dives print, the header
// fields in both unit systems, the oxygen texts, the cylinder block's figures, the tissue charts, the
// profile series after their conversions, the time labels, the notes over pages, colour and monochrome.
#include "ExchangeTestSupport.h"

#include "Application.h"
#include "LogbookFixture.h"
#include "PdfText.h"
#include "Simulator.h"
#include "exchange/PrintReports.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ReportOutput.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>

namespace
{
// Prints stored dives to PDF files and lets a test look at the result from two sides. Dive() and
// Samples() fill the logbook and Print() runs the report. Page() and After() then read the text of
// the last PDF, while a form handed to Print() stays alive so that its labels and chart series can
// be compared as numbers. The scoped service makes m_output the report output for as long as the
// fixture lives. Settings such as units and ini values have to be in place before Print() is
// called.
class PrintDiveReportTest : public ExchangeTest
{
protected:
    PrintDiveReportTest() : m_output(Folder()), m_scoped(m_output)
    {
        m_savedTitle = Application.Title;
        Application.Title = QStringLiteral("Varvik Abyssor 2.0.0");
        // The starting units are metres, bar and degrees Celsius. The header test switches to 1, 3
        // and 1 for feet, psi and degrees Fahrenheit.
        m_data->DepthUnit = 0;
        m_data->PressureUnit = 2;
        m_data->TemperatureUnit = 0;
    }
    ~PrintDiveReportTest() override { Application.Title = m_savedTitle; }
    // Runs while m_output is being initialised, so it may use the base class's m_dir but none of
    // this class's own members. The folder is made here so that it exists before the PDF output is
    // given its path.
    QString Folder()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        return m_dir.filePath(QStringLiteral("out"));
    }
    // A dive log with plausible columns; more overrides them.
    int Dive(int number, const QVariantMap &more = {}, int type = ikDiveLog)
    {
        // The columns hold metric values whatever units are shown: DISTANCE is the dive time in
        // seconds, so 2400 prints as 00:40:00, depths are in metres, and pressures are in
        // millibar, so 200000 prints as 200 bar. I_CUSTOM4 is the sample interval of 20 seconds
        // and I_CUSTOM13 the start temperature. T_CUSTOM1 must be a name the simulator knows,
        // because the tissue tests look the model up by it.
        QVariantMap columns{
            {QStringLiteral("I_CUSTOM11"), number},
            {QStringLiteral("STARTTIME"),
             static_cast<double>(TDateTime::EncodeDate(2007, 3, 15) + TDateTime::EncodeTime(9, 5, 0, 0))},
            {QStringLiteral("DISTANCE"), 2400},
            {QStringLiteral("D_CUSTOM9"), 18.44},
            {QStringLiteral("D_CUSTOM10"), 11.0},
            {QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo 9")},
            {QStringLiteral("T_CUSTOM3"), QStringLiteral("Egypt")},
            {QStringLiteral("T_CUSTOM4"), QStringLiteral("Thistlegorm")},
            {QStringLiteral("I_CUSTOM1"), 0},
            {QStringLiteral("I_CUSTOM4"), 20},
            {QStringLiteral("I_CUSTOM13"), 24},
            {QStringLiteral("I_CUSTOM14"), 20},
            {QStringLiteral("I_CUSTOM15"), 23},
            {QStringLiteral("I_CUSTOM23"), 1},
            {QStringLiteral("D_CUSTOM11"), 12.0},
            {QStringLiteral("I_CUSTOM6"), 0},
            {QStringLiteral("D_CUSTOM12"), 232000},
            {QStringLiteral("D_CUSTOM13"), 200000},
            {QStringLiteral("D_CUSTOM14"), 50000},
            {QStringLiteral("T_CUSTOM12"), QStringLiteral("CustomValue")}};
        // Inserting under a key that is already there replaces its value, so the caller's columns
        // win over the defaults above.
        for (auto it = more.begin(); it != more.end(); ++it)
            columns.insert(it.key(), it.value());
        return logbook::AddItem(*m_data, type, QStringLiteral("Dive %1").arg(number),
                                m_data->AllDivesFolderId, m_userId, columns);
    }
    // Depth goes into the ALTITUDE column as a positive number of metres, and cylinder pressure
    // into D_CUSTOM3 in millibar, so 190000 stands for 190 bar. D_CUSTOM2 gets the same 15.0 in
    // each row, since no test here varies it.
    void Samples(int log, const std::vector<std::array<double, 4>> &rows) // time, depth, temperature, mbar
    {
        for (const auto &r : rows)
            logbook::InsertRow(*m_data, QStringLiteral("TRACKPOINTS"),
                               {{QStringLiteral("LOGID"), log},
                                {QStringLiteral("SAMPLETIME"), r[0]},
                                {QStringLiteral("ALTITUDE"), r[1]},
                                {QStringLiteral("TEMPERATURE"), r[2]},
                                {QStringLiteral("D_CUSTOM3"), r[3]},
                                {QStringLiteral("D_CUSTOM2"), 15.0}},
                               QStringLiteral("TRACKPOINTID"));
    }
    // Without a form, one is made for this print and destroyed on return, which leaves just the
    // PDF to look at. Pass a form to read its labels or series afterwards, or to check that a
    // second print clears what the first one left. The answer is 0 for success and -1 for ids that
    // cannot be used.
    int Print(const QStringList &ids, TfrmPrintDives2 *form = nullptr)
    {
        std::unique_ptr<TfrmPrintDives2> own;
        if (!form) {
            own = exchange::CreateDiveReport();
            form = own.get();
        }
        return form->PrintReport(m_data.get(), ids, true);
    }
    QStringList Ids(std::initializer_list<int> ids)
    {
        QStringList texts;
        for (int id : ids)
            texts << QString::number(id);
        return texts;
    }
    // Pages count from 1 when one is named. The path is that of the latest output, so whatever a
    // test wants from a PDF must be read before it prints again.
    QString Page(int page = 0) const { return pdftext::LayoutText(m_output.LastPath(), page); }
    // The value printed after a label on the same line (the words up to the next double blank).
    QString After(const QString &label, int page = 0) const
    {
        for (const QString &line : Page(page).split(QLatin1Char('\n'))) {
            // The blank after the label keeps a longer word that merely begins with the label from
            // matching. The first line with a match decides, so a label that occurs twice on a
            // page needs a page or a text that sets it apart.
            const int at = line.indexOf(label + QLatin1Char(' '));
            if (at < 0)
                continue;
            // The blanks between label and value are trimmed first, or the search for a double
            // blank would stop at once. A rest of "   18.4 m    Egypt" becomes "18.4 m    Egypt"
            // and then "18.4 m".
            QString rest = line.mid(at + label.size()).trimmed();
            const int gap = rest.indexOf(QLatin1String("  "));
            return gap < 0 ? rest : rest.left(gap);
        }
        // A missing label gives a text that names it, so the failed comparison tells which label
        // was not printed.
        return QStringLiteral("<no %1>").arg(label);
    }
    void KeepPicture() const
    {
        EXPECT_TRUE(pdftext::SavePagePng(m_output.LastPath(), 1,
                                         QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_report.png"), 80));
    }
    void SetIni(const QString &section, const QString &key, int value)
    {
        // The user's id is appended to the key, so the caller passes it with its trailing
        // underscore: "PrintNotes_" becomes "PrintNotes_7" for user 7. The ini object lives for
        // this one statement, so the value is handed over before the next print reads it.
        TIniFile(platform::IniFilePath()).WriteInteger(section, key + QString::number(m_userId), value);
    }

    // m_output has to be declared before m_scoped, which is built from it. Destruction runs the
    // other way round, so the service is withdrawn while the output still exists.
    platform::PdfReportOutput m_output;
    platform::ScopedService<platform::ReportOutput> m_scoped;
    QString m_savedTitle;
};
} // namespace

TEST_F(PrintDiveReportTest, PrintsOnePagePerDiveAndASimulationOnlyWhenItIsTheOnlyId)
{
    const int first = Dive(1);
    const int ignored = Dive(2, {{QStringLiteral("B_CUSTOM2"), 1}});
    const int simulation = Dive(3, {}, ikSimulation);
    // The ids are passed last dive first, yet Dive 1 is expected on the first page: the order of
    // the list does not decide the order of the pages. The simulation is dropped because other ids
    // stand beside it, while the dive with B_CUSTOM2 set is printed like any other.
    ASSERT_EQ(Print(Ids({simulation, ignored, first})), 0) << m_reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_output.Outputs().back().pages, 2) << "the dive and the ignored dive, not the simulation";
    EXPECT_TRUE(Page(1).contains(QLatin1String("Dive 1")));
    EXPECT_TRUE(Page(2).contains(QLatin1String("Dive 2")));
    EXPECT_TRUE(Page(1).contains(QLatin1String("CustomValue")));
    ASSERT_EQ(Print(Ids({simulation})), 0);
    EXPECT_EQ(m_output.Outputs().back().pages, 1);
    EXPECT_TRUE(Page().contains(QLatin1String("Dive 3")));
    EXPECT_FALSE(Page().contains(QLatin1String("CustomValue"))) << "a simulation has no custom fields";
    EXPECT_FALSE(Page().contains(QLatin1String("Custom 1")));
    // An id that is not a number and an empty list both answer -1, so a caller can tell them from
    // a report that printed.
    EXPECT_EQ(Print({QStringLiteral("x")}), -1);
    EXPECT_EQ(Print({}), -1);
}

TEST_F(PrintDiveReportTest, HeaderFieldsInBothUnitSystems)
{
    struct Case {
        int depth, pressure, temperature;
        QString maxDepth, start, averageDepth, waterTemp, cylinderStart;
    };
    // The second row is the same stored dive converted: 18.44 m is 60.5 ft and prints as 60, 24 °C
    // is 75.2 °F and prints as 75, and 11 m is 36.1 ft. The start pressure of 200000 mbar comes to
    // a little over 2900.6 psi and prints as 2900, so the fraction is cut off and not rounded up.
    const std::vector<Case> cases{
        {0, 2, 0, "18.4 m", "24 °C", "11 m", "20 °C", "200 bar"},
        {1, 3, 1, "60 ft", "75 °F", "36 ft", "68 °F", "2900 psi"},
    };
    const int dive = Dive(7);
    // Renames the label of the first custom field. The key carries no user id here, unlike the
    // print settings. The dive's T_CUSTOM12 must then appear beside "Guide".
    TIniFile(platform::IniFilePath())
        .WriteString(QStringLiteral("Settings"), QStringLiteral("CUSTOM1"), QStringLiteral("Guide"));
    // One dive is stored once and printed under each set of units, so a difference between the two
    // printouts comes from the conversion at print time and not from the data.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maxDepth.toStdString());
        m_data->DepthUnit = c.depth;
        m_data->PressureUnit = c.pressure;
        m_data->TemperatureUnit = c.temperature;
        ASSERT_EQ(Print(Ids({dive})), 0);
        EXPECT_EQ(After(QStringLiteral("Max depth"), 1), c.maxDepth) << Page().toStdString();
        EXPECT_EQ(After(QStringLiteral("Start of dive")), c.start);
        EXPECT_EQ(After(QStringLiteral("Average depth")), c.averageDepth);
        // Compares only what follows the first blank, that is the unit: "200 bar" and "232 bar"
        // both give "bar". The number differs on purpose, because the dive's working pressure is
        // 232000 mbar. The start pressure is looked for on the page as a whole below.
        EXPECT_EQ(After(QStringLiteral("Working pressure")).section(QLatin1Char(' '), 1),
                  c.cylinderStart.section(QLatin1Char(' '), 1));
        EXPECT_TRUE(Page().contains(c.cylinderStart)) << "the start pressure";
        EXPECT_EQ(After(QStringLiteral("Dive no.")), QStringLiteral("7"));
        EXPECT_EQ(After(QStringLiteral("Dive time")), QStringLiteral("00:40:00"));
        EXPECT_EQ(After(QStringLiteral("Guide")), QStringLiteral("CustomValue"));
    }
}

TEST_F(PrintDiveReportTest, OxygenTextFollowsTheThreeGases)
{
    struct Case {
        int o2[3];
        QString text;
    };
    // A gas equal to the one before it is not repeated, and an absent one leaves blanks in its
    // place: 32, 32, 50 gives 32%, six blanks and 50%. Three equal gases shrink to a single figure
    // and three zeros to an empty text. The blanks belong to the expected value, which is why the
    // label's text is compared here and not the PDF's, where the layout adds blanks of its own.
    const std::vector<Case> cases{{{32, 32, 32}, "32%"},
                                  {{21, 32, 0}, "21%  32%    "},
                                  {{0, 0, 0}, ""},
                                  {{32, 32, 50}, "32%      50%"},
                                  {{0, 36, 0}, "  36%    "}};
    // One form serves each case in turn, so the label must be written anew at every print. The
    // case of three zeros, which follows two with text, would show a text left over from before.
    auto form = exchange::CreateDiveReport();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const int dive = Dive(1, {{QStringLiteral("I_CUSTOM8"), c.o2[0]},
                                  {QStringLiteral("I_CUSTOM9"), c.o2[1]},
                                  {QStringLiteral("I_CUSTOM10"), c.o2[2]}});
        ASSERT_EQ(Print(Ids({dive}), form.get()), 0);
        EXPECT_EQ(form->Text(QStringLiteral("lblOxygen")), c.text);
    }
}

TEST_F(PrintDiveReportTest, CylinderBlockRepairsOldValuesAndTakesTheFirstGasChange)
{
    struct Case {
        const char *what;
        QVariantMap columns;
        int pressureUnit;
        bool gasChanges;
        std::map<QString, QString> texts;
    };
    // The first case stores 2000000000, which divided by 10 000 is 200000 mbar or 200 bar; the end
    // pressure is in the normal range and must stay 50 bar. In the second, the working pressure of
    // 232000 mbar gives 3364 psi. In the third, the dive's own cylinder figures must give way to
    // those of the gas-change rows.
    const std::vector<Case> cases{
        {"a start pressure stored 10 000 times too large",
         {{QStringLiteral("D_CUSTOM13"), 2000000000.0}},
         2,
         false,
         {{"lblStartPressure", "200 bar"}, {"lblEndPressure", "50 bar"}, {"lblCylinderSize", "12 liters"}}},
        {"psi gives SCFM whatever the cylinder",
         {{QStringLiteral("I_CUSTOM6"), 0}},
         3,
         false,
         {{"lblStartPressure", "2900 psi"}, {"lblWorkPressure", "3364 psi"}}},
        {"two gas-change rows: the first one's cylinder",
         {},
         2,
         true,
         {{"lblStartPressure", "180 bar"},
          {"lblEndPressure", "70 bar"},
          {"lblWorkPressure", "200 bar"},
          {"lblCylinderSize", "15 liters"},
          {"lblAverageDepth", "9.5 m"},
          {"lblPressureUsed", "110 bar"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set for every case, so that the psi of the second one does not carry over into the
        // third.
        m_data->PressureUnit = c.pressureUnit;
        const int dive = Dive(1, c.columns);
        if (c.gasChanges) {
            // The two rows differ in start pressure and size, so the figures show which one was
            // taken: 180 less 70 gives the expected 110 bar used, where the second row would give
            // 80. The average depth of 9.5 m differs from the dive's 11 m for the same reason.
            for (const auto &[start, size] : {std::pair{180000, 15.0}, std::pair{150000, 10.0}})
                logbook::InsertRow(*m_data, QStringLiteral("GasChanges"),
                                   {{QStringLiteral("LogID"), dive},
                                    {QStringLiteral("UserId"), m_userId},
                                    {QStringLiteral("StartPressure"), start},
                                    {QStringLiteral("EndPressure"), 70000},
                                    {QStringLiteral("WorkPressure"), 200000},
                                    {QStringLiteral("CylinderSize"), size},
                                    {QStringLiteral("CylinderUnits"), 0},
                                    {QStringLiteral("Divetime"), 1800},
                                    {QStringLiteral("AvgDepth"), 9.5}},
                                   QStringLiteral("GasChangeID"));
        }
        auto form = exchange::CreateDiveReport();
        ASSERT_EQ(Print(Ids({dive}), form.get()), 0);
        for (const auto &[name, text] : c.texts)
            EXPECT_EQ(form->Text(name), text) << name.toStdString();
        // Consumption is checked by its unit alone: psi goes with SCFM and psi/min, and bar with
        // SLM.
        if (c.pressureUnit == 3) {
            EXPECT_TRUE(form->Text(QStringLiteral("lblSACRate")).endsWith(QLatin1String(" SCFM")));
            EXPECT_TRUE(form->Text(QStringLiteral("lblRateUsed")).endsWith(QLatin1String(" psi/min")));
        } else {
            EXPECT_TRUE(form->Text(QStringLiteral("lblSACRate")).endsWith(QLatin1String(" SLM")));
        }
    }
}

TEST_F(PrintDiveReportTest, TissueChartsShowTheStoredLoadsAndTheLoadsAfterTheSamples)
{
    // A stored load above 10 000 is scaled by 1e-16 (0 here), the others are the model's own.
    const int dive = Dive(1, {{QStringLiteral("D_CUSTOM15"), 20.0},
                              {QStringLiteral("D_CUSTOM16"), 5.0e17},
                              {QStringLiteral("I_CUSTOM1"), 0}});
    // The samples go down to 30 m and stay there, with no ascent, so the fastest compartment is
    // still loading at the last one and must end above its stored load of 20.
    Samples(dive, {{20, 10, 20, 190000}, {40, 20, 20, 180000}, {60, 30, 20, 170000}, {80, 30, 20, 160000}});
    auto form = exchange::CreateDiveReport();
    ASSERT_EQ(Print(Ids({dive}), form.get()), 0);
    ASSERT_EQ(form->serStartTissue->Count(), 9);
    ASSERT_EQ(form->serEndTissue->Count(), 9);
    TSimulator reference;
    // The reference is set up for the model named in the dive's T_CUSTOM1, so that both sides turn
    // a load into a percentage in the same way. That is what allows exact comparison of the values
    // below. D_CUSTOM15 belongs to compartment 0 and D_CUSTOM16 to compartment 1.
    reference.SimInit(TSimulator::ModelTypeFromName("Nembo 9"));
    SimulatorSample sample;
    sample.ModelType = TSimulator::ModelTypeFromName("Nembo 9");
    reference.InitTissues(sample);
    EXPECT_EQ(form->serStartTissue->YValue(0), reference.TissuePercent(0, 20.0));
    EXPECT_EQ(form->serStartTissue->YValue(1), reference.TissuePercent(1, 50.0)) << "5e17 x 1e-16";
    EXPECT_GT(form->serEndTissue->YValue(0), form->serStartTissue->YValue(0)) << "the dive loads the fastest";
    EXPECT_FALSE(form->GaugeNoteShown());
    // A gauge dive: the note over both charts and no bars.
    const int gauge = Dive(2, {{QStringLiteral("I_CUSTOM1"), 2}});
    // Printed through the form that has just shown bars, so the note has to be switched on and
    // both series switched off again for a dive whose I_CUSTOM1 is 2.
    ASSERT_EQ(Print(Ids({gauge}), form.get()), 0);
    EXPECT_TRUE(form->GaugeNoteShown());
    EXPECT_FALSE(form->serStartTissue->Active());
    EXPECT_FALSE(form->serEndTissue->Active());
}

TEST_F(PrintDiveReportTest, ProfileSeriesAreClosedConvertedAndMarked)
{
    const int dive = Dive(1);
    // The zeros are deliberate: no temperature at all brings out the marks instead of the line,
    // and the last pressure of 0 tests the gap in the air line. The deepest sample is the middle
    // one, which fixes the place of the first mark.
    Samples(dive, {{20, 10, 0, 190000}, {40, 20, 0, 180000}, {60, 10, 0, 0}});
    logbook::AddBookmark(*m_data, dive, m_userId, 125, QStringLiteral("Ascent"), 40);
    logbook::AddBookmark(*m_data, dive, m_userId, 999, QStringLiteral("Other"), 60);
    m_data->DepthUnit = 1;
    m_data->PressureUnit = 3;
    auto form = exchange::CreateDiveReport();
    ASSERT_EQ(Print(Ids({dive}), form.get()), 0);
    // Depth in feet with the closing points at -0.1 and after the last sample.
    ASSERT_EQ(form->serDepth->Count(), 5);
    EXPECT_DOUBLE_EQ(form->serDepth->XValue(0), -0.1);
    // The closing point lies one interval after the last sample: 60 plus the dive's 20 seconds.
    // With the one at -0.1 in front, three samples make five points.
    EXPECT_DOUBLE_EQ(form->serDepth->XValue(4), 80);
    // Index 2 is the second sample, because the closing point takes index 0: 20 m is about 65.6
    // ft. The air series below has no such point in front, so its index 0 is the first sample,
    // 190000 mbar or about 2755.6 psi.
    EXPECT_NEAR(form->serDepth->YValue(2), 20 * 3.2808398950131232, 1e-9);
    EXPECT_NEAR(form->serAir->YValue(0), 190000 * 0.0145032632342277, 1e-6);
    EXPECT_TRUE(form->serAir->NoLine(2)) << "an air value of 0 is not drawn";
    // Temperatures all 0: no line, three marks.
    EXPECT_TRUE(form->serTemperatureMarks->Active());
    ASSERT_EQ(form->serTemperatureMarks->Count(), 3);
    // The deepest point has index 2 in the depth series, counting the closing point, and 2 times
    // the interval of 20 gives 40. This agrees with the sample's own time only while samples start
    // at one interval and are evenly spaced.
    EXPECT_DOUBLE_EQ(form->serTemperatureMarks->XValue(0), 2 * 20)
        << "the deepest point's position x interval";
    EXPECT_EQ(form->serTemperatureMarks->YValue(1), 24) << "the start temperature";
    EXPECT_TRUE(form->serTemperature->NoLine(1));
    EXPECT_EQ(form->DepthAxis()->label(), QStringLiteral("DEPTH (ft)"));
    EXPECT_EQ(form->AirAxis()->label(), QStringLiteral("AIR (psi)"));
    EXPECT_EQ(form->SacAxis()->label(), QStringLiteral("SAC (SCFM)"));
    // Bookmarks: a picture for 125, none for 999.
    ASSERT_EQ(form->serBookmark->Count(), 2);
    EXPECT_FALSE(form->serBookmarkGetImage(0).isNull());
    EXPECT_TRUE(form->serBookmarkGetImage(1).isNull());
    // Bookmarks are placed by their time along the surface line, at depth 0, and not at the depth
    // the diver had then.
    EXPECT_NEAR(form->serBookmark->YValue(0), 0, 1e-9);

    // A dive without samples: two closing points at -0.1, no marks.
    const int empty = Dive(2);
    // The same form is used again, so the five points and the marks of the first dive must be
    // gone. With no sample to follow, the end point falls on the same -0.1 as the start.
    ASSERT_EQ(Print(Ids({empty}), form.get()), 0);
    ASSERT_EQ(form->serDepth->Count(), 2);
    EXPECT_DOUBLE_EQ(form->serDepth->XValue(0), -0.1);
    EXPECT_DOUBLE_EQ(form->serDepth->XValue(1), -0.1);
    EXPECT_FALSE(form->serTemperatureMarks->Active());
}

TEST_F(PrintDiveReportTest, TimeAxisLabelsFollowTheDiveLength)
{
    struct Case {
        double range;
        double step;
    };
    // The step grows with the length so that the axis keeps a readable number of labels: 50
    // seconds in steps of 5 makes ten intervals, 2400 in steps of 300 makes eight, and 7200 in
    // steps of 1500 makes just under five. The function is static and needs no form.
    for (const Case &c : std::vector<Case>{
             {50, 5}, {100, 10}, {299, 30}, {500, 60}, {800, 120}, {2400, 300}, {5000, 600}, {7200, 1500}})
        EXPECT_EQ(TfrmPrintDives2::TimeAxisIncrement(c.range), c.step) << c.range;
    struct Label {
        double diveTime;
        int gasMode;
        double value;
        QString text;
    };
    auto form = exchange::CreateDiveReport();
    // Short dives are labelled in minutes and seconds, longer ones in whole minutes: 45 becomes
    // 0:45 on a dive of 50 seconds, while 600 becomes 10 on one of 2400. The two cases with gas
    // mode 3 enclose its change-over, which lies between 500 and 700 seconds.
    for (const Label &l : std::vector<Label>{
             {50, 0, 45, "0:45"}, {2400, 0, 600, "10"}, {500, 3, 90, "1:30"}, {700, 3, 120, "2"}}) {
        SCOPED_TRACE(l.text.toStdString());
        const int dive =
            Dive(1, {{QStringLiteral("DISTANCE"), l.diveTime}, {QStringLiteral("I_CUSTOM1"), l.gasMode}});
        // The label depends on the dive last printed, not only on the value passed in, so the form
        // has to print before it is asked for a text.
        ASSERT_EQ(Print(Ids({dive}), form.get()), 0);
        EXPECT_EQ(form->TimeAxisLabelText(l.value), l.text);
    }
    // Of the nine compartments only the first and the last carry a word; a middle one such as 4
    // has an empty label.
    EXPECT_EQ(TfrmPrintDives2::TissueAxisLabel(0), QStringLiteral("Fast"));
    EXPECT_EQ(TfrmPrintDives2::TissueAxisLabel(8), QStringLiteral("Slow"));
    EXPECT_EQ(TfrmPrintDives2::TissueAxisLabel(4), QString());
}

TEST_F(PrintDiveReportTest, LongNotesGoOnUnderTheSameDiveAndPrintNotesZeroLeavesThemOut)
{
    QStringList notes;
    // Eighty lines are more than the first page has room for beside the dive's other fields, and
    // the number in each shows where it landed.
    for (int i = 1; i <= 80; ++i)
        notes << QStringLiteral("noteline%1").arg(i);
    const int first = Dive(1, {{QStringLiteral("MEMO"), notes.join(QLatin1Char('\n'))}});
    const int second = Dive(2, {{QStringLiteral("MEMO"), QStringLiteral("short")}});
    ASSERT_EQ(Print(Ids({first, second})), 0);
    const int pages = m_output.Outputs().back().pages;
    // Two pages for the first dive and one for the second: a new dive starts on a new page even
    // when the page before it has room left.
    ASSERT_EQ(pages, 3) << "the first dive's notes go on over a second page";
    const auto words = pdftext::Words(m_output.LastPath());
    EXPECT_EQ(pdftext::Find(words, QStringLiteral("noteline1"))->page, 1);
    EXPECT_EQ(pdftext::Find(words, QStringLiteral("noteline80"))->page, 2);
    EXPECT_TRUE(Page(2).contains(QLatin1String("Varvik Abyssor 2.0.0"))) << "the page header";
    EXPECT_TRUE(Page(3).contains(QLatin1String("Dive 2")));
    // Taken here because the next print replaces the last PDF, and that one has no notes.
    KeepPicture();

    SetIni(QStringLiteral("Print Settings"), QStringLiteral("PrintNotes_"), 0);
    ASSERT_EQ(Print(Ids({first, second})), 0);
    // Without notes each dive is back to one page. The heading "Notes" must go too, not just the
    // text under it.
    EXPECT_EQ(m_output.Outputs().back().pages, 2);
    EXPECT_FALSE(Page().contains(QLatin1String("noteline1")));
    EXPECT_FALSE(Page().contains(QLatin1String("Notes")));
}

TEST_F(PrintDiveReportTest, ChartsAreColouredUnlessColourPrintingIsOff)
{
    const int dive = Dive(1);
    std::vector<std::array<double, 4>> rows;
    for (int t = 20; t <= 2400; t += 20) {
        // Goes down to 30 m in the first 1200 seconds and back to 0 at 2400, at one metre in 40
        // seconds. The temperature follows from 24 to 18 degrees at the bottom, and the pressure
        // falls evenly from 200 to 56 bar, so that each of the profile's curves has something to
        // draw.
        const double depth = t < 1200 ? t / 40.0 : std::max(0.0, 30 - (t - 1200) / 40.0);
        rows.push_back({double(t), depth, 24 - depth / 5, 200000 - t * 60.0});
    }
    Samples(dive, rows);
    logbook::AddBookmark(*m_data, dive, m_userId, 125, QStringLiteral("Ascent"), 1300);
    logbook::AddBookmark(*m_data, dive, m_userId, 135, QStringLiteral("Gas"), 600);
    // Prints the dive, turns page 1 into a picture and counts its coloured pixels. It uses EXPECT
    // and not ASSERT because it returns a value, and ASSERT can only be used where the function
    // returns nothing.
    const auto coloured = [&] {
        EXPECT_EQ(Print(Ids({dive})), 0);
        const QString png = m_dir.filePath(QStringLiteral("page.png"));
        EXPECT_TRUE(pdftext::SavePagePng(m_output.LastPath(), 1, png, 50));
        const QImage page(png);
        int count = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // A grey pixel has equal red, green and blue and thus a spread of 0; pure red has
                // 255. The limit of 40 keeps slightly tinted greys out of the count.
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40)
                    ++count;
            }
        return count;
    };
    EXPECT_GT(coloured(), 100);
    // Saved before the setting changes, so that the kept picture shows the coloured charts.
    EXPECT_TRUE(pdftext::SavePagePng(m_output.LastPath(), 1,
                                     QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_report_profile.png"), 80));
    SetIni(QStringLiteral("Print Settings"), QStringLiteral("PrintInColor_"), 0);
    // Not a single pixel may pass the limit: with the setting at 0 the curves, bars and bookmark
    // pictures all have to come out in greys.
    EXPECT_EQ(coloured(), 0);
}

TEST_F(PrintDiveReportTest, ADiveWithoutSamplesEndsWithTheStoredLoadsAfterOneSurfaceStep)
{
    // D_CUSTOM15 is the load of compartment 0, so D_CUSTOM19 is that of compartment 4. The other
    // seven are not stored and count as 0.
    const int dive = Dive(1, {{QStringLiteral("D_CUSTOM15"), 600.0},
                              {QStringLiteral("D_CUSTOM19"), 300.0},
                              {QStringLiteral("I_CUSTOM4"), 20}});
    auto form = exchange::CreateDiveReport();
    ASSERT_EQ(Print(Ids({dive}), form.get()), 0);
    // By hand: the model set up for the dive, the stored loads put in, one step of 20 s at the surface.
    TSimulator model;
    const int type = TSimulator::ModelTypeFromName("Nembo 9");
    model.SimInit(type);
    SimulatorSample sample;
    sample.ModelType = type;
    model.InitTissues(sample);
    for (int c = 0; c < TSimulator::Compartments; ++c)
        model.Load[c] = c == 0 ? 600.0 : c == 4 ? 300.0 : 0.0;
    sample.Depth = 0;
    // The length of the step is the dive's sample interval, I_CUSTOM4, so the two numbers must be
    // changed together.
    sample.Interval = 20;
    model.ProcessSample(sample);
    for (int c = 0; c < TSimulator::Compartments; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(form->serEndTissue->YValue(c), model.TissuePercent(static_cast<short>(c), model.Load[c]));
    }
}

TEST_F(PrintDiveReportTest, TallTissueBarsLongPersonalInfoAndTheirValuesStandWholeOnThePage)
{
    // Loads of 217, 222 and 210 % of the three slowest compartments' limits, one just under the axis' end
    // (195 %), and an instrument's personal text longer than its column.
    const double limits[9] = {118, 91, 70, 50, 35, 26, 20.5, 19, 19};
    const double percents[9] = {10, 20, 40, 80, 120, 195, 217, 222, 210};
    QVariantMap columns{{QStringLiteral("T_CUSTOM2"), QStringLiteral("Ada Diver, +47 555 010100")}};
    // Works backwards from percentage to load: the first compartment gets 118 times 10 / 100 =
    // 11.8, the last 19 times 210 / 100 = 39.9. They go into D_CUSTOM15 to D_CUSTOM23, one column
    // for each compartment.
    for (int c = 0; c < 9; ++c)
        columns.insert(QStringLiteral("D_CUSTOM%1").arg(15 + c), limits[c] * percents[c] / 100);
    const int dive = Dive(1, columns);
    auto form = exchange::CreateDiveReport();
    ASSERT_EQ(Print(Ids({dive}), form.get()), 0);
    EXPECT_TRUE(pdftext::SavePagePng(m_output.LastPath(), 1,
                                     QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_report_tissues.png"), 100));
    // Confirms that the limits above are those of the model, within one percent. If they were not,
    // the bars would have other heights and the layout checks below would test something else.
    for (int c = 0; c < 9; ++c)
        ASSERT_NEAR(form->serStartTissue->YValue(c), percents[c], 1) << c;

    // The personal text fits its place, wrapped, and the next row starts under it.
    const platform::TReportItem *info = form->Report().Item(QStringLiteral("T_CUSTOM2"));
    const platform::TReportItem *model = form->Report().Item(QStringLiteral("T_CUSTOM1"));
    ASSERT_TRUE(info && model);
    const QString text = QStringLiteral("Ada Diver, +47 555 010100");
    // Measures the text as it would be laid out in the item's width, wrapped only if the item
    // wraps. The height of 1000 is just ample room, so the result tells how much is really needed.
    const QRectF needed = QFontMetricsF(info->font).boundingRect(
        QRectF(0, 0, info->width, 1000), info->wordWrap ? int(Qt::TextWordWrap) : 0, text);
    // An item without a height of its own is taken as one line of its font, rounded up to a whole
    // unit.
    const int height = info->height > 0 ? info->height : int(std::ceil(QFontMetricsF(info->font).height()));
    EXPECT_LE(needed.width(), info->width);
    EXPECT_LE(needed.height(), height);
    EXPECT_GE(model->y, info->y + height);

    // Each tissue chart at its printed size: every value mark whole in the chart, none over another, and
    // the bars above the axis keep their values.
    const int chartWidth = form->Report().BandWidth() - 480, chartHeight = (330 - 2 * 18) / 2;
    for (platform::SeriesChart *chart : {&form->StartTissueChart(), &form->EndTissueChart()}) {
        // The chart is not shown on a screen, so its size has to be given by hand. Only after the
        // series are synchronised and the chart is replotted do the marks have pixel positions for
        // that size, so these four calls must keep their order.
        chart->setGeometry(0, 0, chartWidth, chartHeight);
        chart->setViewport(QRect(0, 0, chartWidth, chartHeight));
        chart->SyncSeries();
        chart->replot();
        const QRect area = chart->axisRect()->rect();
        std::vector<QRectF> texts;
        for (QCPItemText *mark : form->TissueMarks()) {
            // The list holds the marks of both charts, so those of the other one are passed over.
            if (mark->parentPlot() != chart)
                continue;
            const QMargins pad = mark->padding();
            const QPointF topLeft = mark->topLeft->pixelPosition();
            const QPointF bottomRight = mark->bottomRight->pixelPosition();
            // The padding is taken off because only the text itself must be whole and clear of its
            // neighbours; the empty borders of two marks may overlap.
            const QRectF box(topLeft + QPointF(pad.left(), pad.top()),
                             bottomRight - QPointF(pad.right(), pad.bottom()));
            // A mark that is clipped to the axis area would be cut at its edge, so it has to fit
            // there. One that is not clipped may use the whole chart.
            const QRectF bounds = mark->clipToAxisRect() ? QRectF(area) : QRectF(chart->viewport());
            EXPECT_TRUE(bounds.contains(box)) << mark->text().toStdString();
            // Each box is compared with those collected before it, which tests every pair once and
            // never a box against itself.
            for (const QRectF &other : texts)
                EXPECT_FALSE(other.intersects(box)) << mark->text().toStdString();
            texts.push_back(box);
        }
        EXPECT_EQ(texts.size(), 9u);
    }
    // The last three compartments are the bars over 200 percent. Using their numbers as indexes
    // relies on the start chart's nine marks coming first in the list.
    for (int c = 6; c < 9; ++c)
        EXPECT_EQ(form->TissueMarks()[static_cast<std::size_t>(c)]->text(),
                  QString::number(form->serStartTissue->YValue(c)));
}

TEST_F(PrintDiveReportTest, PrintingAgainAndAgainLeavesTheOpenDataSetsAsTheyWere)
{
    const int dive = Dive(1);
    Samples(dive, {{20, 10, 20, 190000}});
    // A slot that holds a data set is an open one. Counting them shows what a print has left
    // behind, whichever form took it.
    const auto open = [&] {
        int count = 0;
        for (int slot = 0; slot < TADOData::MaxDataSets; ++slot)
            count += m_data->GetDataSet(slot) != nullptr;
        return count;
    };
    ASSERT_EQ(Print(Ids({dive})), 0); // the data module's own query data sets are made on first use
    const int before = open();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Print(Ids({dive})), 0) << i;
    // Each of the 50 prints makes and destroys its own form, so a form that kept one data set
    // would raise the count by 50.
    EXPECT_EQ(open(), before);
}
