// Single bookmark and sample rows, and the event requests of the chart and the log pages answered from a
// stored log.
#include "DiveLogbookTest.h"

using namespace LogRequests;

// Every test starts from one stored dive with samples at 20, 40, 60, 80 and 100 s. Its bookmarks
// lie between 300 and 1020 s, so rows added by a test at lower times do not meet them.
class DiveLogRowsTest : public LogbookTest
{
protected:
    DiveLogRowsTest()
    {
        m_dive = MakeFixtureDive(5, 20);
        m_logId = SaveDive(m_dive);
    }
    FixtureDive m_dive;
    int m_logId = -1;
};

TEST_F(DiveLogRowsTest, AddingABookmarkMapsTheTypeAndKeepsTheValuesInRange)
{
    struct Case {
        int sampleTime;
        double depth;
        int type;
        int oxygen;
        int storedTime;
        double storedDepth;
        int storedType;
        QVariant storedOxygen;
    };
    // Device codes such as 19, 7 and 2 are translated to 125, 123 and 129, while 135 and 150 are
    // stored as they are. Type 125 caps the depth at 1.2 m but keeps 0.8. A negative time becomes
    // 0. A mix is kept from 1 to 999; 0 and 1000 are stored as NULL.
    const Case cases[] = {
        {100, 3.4, 19, 0, 100, 1.2, 125, QVariant()},
        {100, 0.8, 19, 0, 100, 0.8, 125, QVariant()},
        {-5, 10, 135, 32, 0, 10, 135, 32},
        {50, 10, 150, 1000, 50, 10, 150, QVariant()},
        {60, 12, 7, 999, 60, 12, 123, 999},
        {70, 12, 2, 1, 70, 12, 129, 1},
    };
    for (const Case &c : cases) {
        const int id = m_data->AddBookmarkToChart(m_logId, QStringLiteral("mark"), c.sampleTime, c.depth,
                                                  c.type, false, c.oxygen);
        ASSERT_GT(id, 0);
        // The shared tail of the queries below, each of which reads one column of the new row.
        const QString row = QStringLiteral("FROM Bookmarks WHERE ItemID = ?");
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Sampletime ") + row, {id}).toInt(), c.storedTime);
        EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Altitude ") + row, {id}).toDouble(), c.storedDepth);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT UserId ") + row, {id}).toInt(), m_userId);
        EXPECT_EQ(m_data->GetBookmarkType(id), c.storedType);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Oxygenmix ") + row, {id}), c.storedOxygen) << c.oxygen;
    }
    EXPECT_EQ(m_data->GetBookmarkType(999999), -1);
}

TEST_F(DiveLogRowsTest, AnAnnotationIsRenamedAndDeletedOnlyWhenExactlyOneMatches)
{
    const double odd = 0.1 + 0.2; // its 15-digit text is 0.3, which is not the stored value
    m_data->AddBookmarkToChart(m_logId, QStringLiteral("note"), 200, 12.4, 150, false, 0);
    m_data->AddBookmarkToChart(m_logId, QStringLiteral("odd"), 210, odd, 150, false, 0);
    m_data->AddBookmarkToChart(m_logId, QStringLiteral("twin"), 220, 5, 150, false, 0);
    // Types 150 and 124 both count as the user's annotations, so this row and the one before it
    // cannot be told apart by time and depth.
    m_data->AddBookmarkToChart(m_logId, QStringLiteral("twin"), 220, 5, 124, false, 0);
    m_data->AddBookmarkToChart(m_logId, QStringLiteral("alarm"), 230, 5, 126, false, 0);

    EXPECT_EQ(m_data->UpdateBookmarkToChart(m_logId, QStringLiteral("renamed"), 200, 12.4), 0);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks"), QStringLiteral("Name = 'renamed'")), 1);
    EXPECT_EQ(m_data->UpdateBookmarkToChart(m_logId, QStringLiteral("0"), 200, 12.4), 0);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks"), QStringLiteral("Name = 'renamed'")), 1)
        << "\"0\" keeps the name";
    EXPECT_EQ(m_data->UpdateBookmarkToChart(m_logId, QStringLiteral("x"), 210, odd), -1);
    // Two rows match, so neither is renamed, and the removal below is refused for the same reason.
    // The final count finds both twins under their old name.
    EXPECT_EQ(m_data->UpdateBookmarkToChart(m_logId, QStringLiteral("x"), 220, 5), -1);
    EXPECT_EQ(m_data->RemoveBookMarkFromChart(m_logId, 220, 5, false), -1);
    EXPECT_EQ(m_data->RemoveBookMarkFromChart(m_logId, 230, 5, false), -1)
        << "alarms are not the user's marks";
    EXPECT_EQ(m_data->RemoveBookMarkFromChart(m_logId, 200, 12.4, false), 0);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks"), QStringLiteral("Name = 'renamed'")), 0);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks"), QStringLiteral("Name = 'twin'")), 2);
}

TEST_F(DiveLogRowsTest, SamplesAreRemovedOneByOneAndAppendedAtTheInterval)
{
    EXPECT_EQ(m_data->RemoveSample(m_logId, 40), 0);
    EXPECT_EQ(m_data->RemoveSample(m_logId, 40), -1);
    // Adds a second row at 60 s to make that time ambiguous.
    Exec(QStringLiteral("INSERT INTO TRACKPOINTS (LOGID, SAMPLETIME) VALUES (?, 60)"), {m_logId});
    EXPECT_EQ(m_data->RemoveSample(m_logId, 60), -1) << "a time that occurs twice";
    // Five samples, less the one at 40 s, plus the inserted duplicate: the refused calls removed
    // nothing.
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {m_logId}), 5);

    // With no samples of its own, the header gives an empty log whose rows all come from
    // AddDiveSamples.
    FixtureDive copy = MakeFixtureDive(0);
    int copyId = -1;
    ASSERT_EQ(m_data->SaveLogHeader(copy.log, copyId), 0);
    // The sample times are left unset, because AddDiveSamples derives them from position and
    // interval: 20, 40, 60.
    std::vector<Nembo9Sample> three(3);
    three[0].depth = 3;
    three[1].depth = 6;
    three[1].text = QStringLiteral("deep");
    three[2].depth = 2;
    three[2].temperature = 30;
    m_data->AddDiveSamples(copyId, 20, three);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT GROUP_CONCAT(SAMPLETIME) FROM (SELECT SAMPLETIME FROM TRACKPOINTS "
                              "WHERE LOGID = ? ORDER BY SAMPLETIME)"),
               {copyId}),
        QStringLiteral("20,40,60"));
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT NOTE FROM TRACKPOINTS WHERE LOGID = ? AND SAMPLETIME = 40"), {copyId}),
        QStringLiteral("deep"));
    // The temperature of 30 given for the third sample is not stored, whereas the text of the
    // second one is.
    EXPECT_TRUE(
        Scalar(QStringLiteral("SELECT TEMPERATURE FROM TRACKPOINTS WHERE LOGID = ? AND SAMPLETIME = 60"),
               {copyId})
            .isNull());
}

TEST_F(DiveLogRowsTest, TheEventRequestsAnswerFromTheStoredLog)
{
    // Some vectors hold old values on purpose: the answer must replace them, not add to them.
    std::vector<double> depths{1}, temperatures{1}, sacs, tanks;
    std::vector<std::int32_t> times{7, 8};
    // The request carries pointers to the vectors, so it can be raised again below and refills the
    // same ones.
    GetSamples samples{&depths, &temperatures, &sacs, &tanks, &times, m_logId};
    Varvik::SwToolkit::raiseEvent(GetSamplesEvent(samples));
    ASSERT_EQ(depths.size(), 5u);
    for (auto *v : {&temperatures, &sacs, &tanks})
        EXPECT_EQ(v->size(), 5u);
    EXPECT_EQ(times, (std::vector<std::int32_t>{20, 40, 60, 80, 100}));
    EXPECT_DOUBLE_EQ(depths[2], m_dive.samples[2].depth);
    // The second sample has a tank pressure of 198000 but a cylinder pressure of 0, which shows
    // which of the two is answered.
    EXPECT_DOUBLE_EQ(tanks[1], m_dive.samples[1].tankPressure);
    EXPECT_DOUBLE_EQ(sacs[4], m_dive.samples[4].sacRate);

    // The last field selects the series to overwrite; 3 is the tank pressure, as the next read
    // shows.
    UpdateSamples update{{1, 2, 3, 4, 5}, m_logId, 3};
    Varvik::SwToolkit::raiseEvent(UpdateSamplesEvent(update));
    Varvik::SwToolkit::raiseEvent(GetSamplesEvent(samples));
    EXPECT_EQ(tanks, (std::vector<double>{1, 2, 3, 4, 5}));
    // Refused are four values for five samples, and the selectors 4 and -1. After each one the
    // tank values must be those written before.
    for (UpdateSamples refused :
         {UpdateSamples{{9, 9, 9, 9}, m_logId, 3}, UpdateSamples{{9, 9, 9, 9, 9}, m_logId, 4},
          UpdateSamples{{9, 9, 9, 9, 9}, m_logId, -1}}) {
        Varvik::SwToolkit::raiseEvent(UpdateSamplesEvent(refused));
        Varvik::SwToolkit::raiseEvent(GetSamplesEvent(samples));
        EXPECT_EQ(tanks, (std::vector<double>{1, 2, 3, 4, 5}));
        EXPECT_EQ(sacs.size(), 5u);
    }

    // Unlike the sample request, this one adds to the vector, so the two entries already there
    // stay in front of the two gas changes.
    std::vector<bookmark> marks(2);
    GetBookmarkList gasChanges{&marks, m_logId, 135};
    Varvik::SwToolkit::raiseEvent(GetBookmarkListEvent(gasChanges));
    ASSERT_EQ(marks.size(), 4u) << "the answer is appended";
    EXPECT_EQ(marks[2].sampleTime, 600);
    EXPECT_EQ(marks[2].oxygenMix, 36);
    EXPECT_EQ(marks[3].name, "Gas change 50%");
    marks.clear();
    // A type of -1 asks for all bookmarks, which arrive in order of time.
    GetBookmarkList all{&marks, m_logId, -1};
    Varvik::SwToolkit::raiseEvent(GetBookmarkListEvent(all));
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].sampleTime, 300);
    EXPECT_EQ(marks[1].name, "Turtle \xE2\x80\x94 big one");
    EXPECT_EQ(marks[1].oxygenMix, 0);
    EXPECT_GT(marks[0].itemId, 0);

    // Changes two stored mixes to odd values: the answer below gives 21 for the 150 and 0 for the
    // missing one.
    Exec(QStringLiteral("UPDATE GasChanges SET Oxygenmix = 150 WHERE LogID = ? AND Oxygenmix = 36"),
         {m_logId});
    Exec(QStringLiteral("UPDATE GasChanges SET Oxygenmix = NULL WHERE LogID = ? AND Oxygenmix = 50"),
         {m_logId});
    // One entry is present beforehand, so the answers start at index 1. The names are still
    // numbered from 1 by their order in the log, not by their place in the vector.
    std::vector<cylinder> cylinders(1);
    CylinderList list{&cylinders, m_logId};
    Varvik::SwToolkit::raiseEvent(GetCylinderListEvent(list));
    ASSERT_EQ(cylinders.size(), 4u);
    EXPECT_EQ(cylinders[1].name, "Cylinder 1");
    EXPECT_EQ(cylinders[3].name, "Cylinder 3");
    EXPECT_EQ(cylinders[1].oxygenMix, 32);
    EXPECT_EQ(cylinders[2].oxygenMix, 21);
    EXPECT_EQ(cylinders[3].oxygenMix, 0);
    EXPECT_TRUE(cylinders[3].cylinderUnits);
    EXPECT_EQ(cylinders[1].notes, "back gas");
    EXPECT_EQ(cylinders[1].startPressure, 200000);
    // Each cylinder carries the id of its gas change, and the ids rise with the order of storing.
    EXPECT_LT(cylinders[1].gasChangeId, cylinders[2].gasChangeId);

    // The handler writes the id of the new row through this pointer.
    std::int32_t newId = 0;
    AddBookmark add{&newId, m_logId, "Gas change 32%", 900, 9.5, 135, 32, false};
    Varvik::SwToolkit::raiseEvent(AddBookmarkEvent(add));
    ASSERT_GT(newId, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Oxygenmix FROM Bookmarks WHERE ItemID = ?"), {newId}).toInt(),
              32);
    // A mix of 0 means none and is stored as NULL, even for a gas change.
    AddBookmark noMix{&newId, m_logId, "plain", 910, 9.5, 135, 0, false};
    Varvik::SwToolkit::raiseEvent(AddBookmarkEvent(noMix));
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT Oxygenmix FROM Bookmarks WHERE ItemID = ?"), {newId}).isNull());

    // No log has this id. The vectors still hold five values from before, so the request has to
    // clear them.
    GetSamples empty{&depths, &temperatures, &sacs, &tanks, &times, m_logId + 500};
    Varvik::SwToolkit::raiseEvent(GetSamplesEvent(empty));
    EXPECT_TRUE(depths.empty() && times.empty() && tanks.empty())
        << "a log without samples empties the vectors";
}

TEST_F(DiveLogRowsTest, WithoutTheDataModuleNothingAnswers)
{
    // Destroying the data module ends its answers to the events. The values set below must survive
    // both requests, and the null pointers in the first are never followed.
    m_data.reset();
    std::vector<double> depths{1.5};
    std::vector<std::int32_t> times;
    GetSamples samples{&depths, nullptr, nullptr, nullptr, &times, m_logId};
    Varvik::SwToolkit::raiseEvent(GetSamplesEvent(samples));
    std::int32_t newId = 42;
    AddBookmark add{&newId, m_logId, "x", 1, 1, 124, 0, false};
    Varvik::SwToolkit::raiseEvent(AddBookmarkEvent(add));
    EXPECT_EQ(depths, std::vector<double>{1.5});
    EXPECT_EQ(newId, 42);
}
