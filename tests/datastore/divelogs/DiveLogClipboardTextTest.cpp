// The clipboard summary of a dive log in both unit systems.
#include "../DatastoreTestSupport.h"
#include "DiveLogFixture.h"

#include "datastore/DiveLogClipboardText.h"
#include "datastore/MQZDataConverter.h"

namespace
{

// Splits the summary into lines and checks that it ends with a line break. That final break makes
// split return an empty last piece, which is dropped so that sizes and indexes count real lines
// only.
QStringList Lines(const QString &text)
{
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// Two samples at 20 and 40 s with a bookmark at 30 s, so the merged rows must interleave them. The
// first sample gets fixed values whose conversions are easy to follow in both unit systems.
FixtureDive SmallDive()
{
    FixtureDive dive = MakeFixtureDive(2, 20);
    dive.log.diveNumber = 17;
    dive.log.notes = QStringLiteral("calm");
    dive.log.serialText = QStringLiteral("40123");
    dive.samples[0].depth = 31.456;
    dive.samples[0].temperature = 20;
    // Stored pressure is in thousandths of a bar: 200000 shows as 200 bar or 2900.65 psi.
    dive.samples[0].cylinderPressure = 200000;
    dive.samples[0].sacRate = 20;
    dive.bookmarks = {{30, BookmarkType::Annotation, 5, 0, QStringLiteral("Turtle")}};
    return dive;
}

} // namespace

class DiveLogClipboardTextTest : public DatastoreTest
{
};

TEST_F(DiveLogClipboardTextTest, MetricUserSeesMetresCelsiusAndBar)
{
    const FixtureDive dive = SmallDive();
    MQZDataConverter units;
    units.DepthUnit = 0;
    units.TemperatureUnit = 0;
    units.PressureUnit = 2;
    const QStringList lines = Lines(DiveLogClipboardText(dive.log, MergedRows(dive), units));

    // The second sample keeps the generated values: 14 + 0.25 degrees, a SAC rate of 15 + 1 and no
    // cylinder pressure, which shows as 0. The surface time of 3725 s reads as 01:02:05.
    const QStringList expected = {
        QStringLiteral("Varvik Nembo9 divelog data"),
        QString(),
        QString(),
        QStringLiteral("\tGeneral"),
        QStringLiteral("Dive number\t\t17"),
        QStringLiteral("Log name\t\t") + dive.log.title,
        QStringLiteral("Max depth\t\t31.46\t (m)"),
        QStringLiteral("Avg depth\t\t18.25\t (m)"),
        QStringLiteral("DC model\t\tNembo9"),
        QStringLiteral("DC serial\t\t40123"),
        QStringLiteral("Date\t\t24.12.2004"),
        QStringLiteral("Surface time\t\t01:02:05,0"),
        QStringLiteral("Interval\t\t20\ts"),
        QStringLiteral("Location\t\t") + dive.log.location,
        QStringLiteral("Site\t\tNorth reef"),
        QStringLiteral("Weather\t\tSunny"),
        QStringLiteral("Visibility\t\tGood"),
        QStringLiteral("Dive master\t\tBo"),
        QStringLiteral("Dive buddy\t\tAnna"),
        QStringLiteral("Boat name\t\tSea Star"),
        QStringLiteral("Gas model\t\tNitrox"),
        QStringLiteral("Notes\t\tcalm"),
        QString(),
        QStringLiteral("\tSamples"),
        QString::fromUtf8(
            "Sample time\tDepth (m)\tTemperature (°C)\tCylinder pressure (bar)\tSAC rate (SLM)\t"
            "Bookmark"),
        QStringLiteral("00:00:20,0\t31.46\t20\t200\t20\t"),
        QStringLiteral("00:00:30,0\t5\t0\t0\t0\tTurtle"),
        QStringLiteral("00:00:40,0\t") + QString::number(dive.samples[1].depth) +
            QStringLiteral("\t14.25\t0\t16\t"),
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(DiveLogClipboardTextTest, ImperialUserSeesFeetFahrenheitAndPsi)
{
    const FixtureDive dive = SmallDive();
    MQZDataConverter units;
    units.DepthUnit = 1;
    units.TemperatureUnit = 1;
    units.PressureUnit = 3;
    const QStringList lines = Lines(DiveLogClipboardText(dive.log, MergedRows(dive), units));
    // 25 lines up to and including the column heads, then two samples and one bookmark.
    ASSERT_EQ(lines.size(), 28);
    EXPECT_EQ(lines[6], QStringLiteral("Max depth\t\t103.2\t (ft)"));
    EXPECT_EQ(lines[24],
              QString::fromUtf8("Sample time\tDepth (ft)\tTemperature (°F)\tCylinder pressure (psi)\t"
                                "SAC rate (SCFM)\tBookmark"));
    // 31.456 m is 103.2 ft, 20 °C is 68 °F, and 20 SLM is 0.71 SCFM.
    EXPECT_EQ(lines[25], QStringLiteral("00:00:20,0\t103.2\t68\t2900.65\t0.71\t"));
    // The bookmark has no temperature of its own; its default 0 is converted like a measured value
    // and appears as 32 °F.
    EXPECT_EQ(lines[26], QStringLiteral("00:00:30,0\t16.4\t32\t0\t0\tTurtle"));
}

TEST_F(DiveLogClipboardTextTest, OtherUnitChoicesAndGasModesFallBackAsTheLogbookShowsThem)
{
    FixtureDive dive = SmallDive();
    // Mode 1 shows as Nitrox in the other summary, while 4 has no name and is printed as 0.
    dive.log.gasMode = 4;
    MQZDataConverter units;
    units.PressureUnit = 1; // inHg still shows bar
    units.TemperatureUnit = 7;
    // Must be in force before the text is built, since numbers are formatted during that call.
    platform::ScopedRegional comma(CommaSettings());
    const QStringList lines = Lines(DiveLogClipboardText(dive.log, {}, units));
    ASSERT_EQ(lines.size(), 25) << "no rows: the column heads are the last line";
    EXPECT_EQ(lines[7], QStringLiteral("Avg depth\t\t18,25\t (m)")) << "numbers follow the regional settings";
    EXPECT_EQ(lines[20], QStringLiteral("Gas model\t\t0"));
    EXPECT_TRUE(lines[24].contains(QString::fromUtf8("(°C)")));
    EXPECT_TRUE(lines[24].contains(QStringLiteral("(bar)")));
    EXPECT_TRUE(lines[24].contains(QStringLiteral("(SLM)")));
}
