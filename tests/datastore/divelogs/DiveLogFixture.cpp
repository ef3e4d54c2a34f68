// The fixture dive of the dive-log tests.
#include "DiveLogFixture.h"

#include <algorithm>
#include <cmath>

// Builds the dive that the log tests store, export and compare, and merges its samples and
// bookmarks for tests that work without a database. The arguments shape only the samples and the
// times derived from them; bookmarks, gas changes and cylinders stay fixed. A short dive therefore
// has marks later than its last sample, which several expected values rely on.
FixtureDive MakeFixtureDive(int sampleCount, int interval)
{
    FixtureDive d;
    Nembo9Log &l = d.log;
    l.dcDiveNumber = 2;
    l.diveSeries = 7;
    l.serialNumber = 40123;
    l.title = QString::fromUtf8("Wreck of the Ägir – day 2");
    l.notes = QStringLiteral("First line\r\nSecond line with 50% & <more>");
    l.startTime = TDateTime::EncodeDate(2004, 12, 24) + TDateTime::EncodeTime(14, 5, 30, 0);
    // Seconds become a fraction of a day: the default 60 samples at 20 s give 1200 / 86400.
    l.endTime = l.startTime + sampleCount * interval / 86400.0;
    l.sampleInterval = interval;
    l.diveTime = sampleCount * interval;
    l.maxDepth = 31.456;
    l.meanDepth = 18.25;
    l.deviceModel = QStringLiteral("Nembo9");
    l.personalInfo = QStringLiteral("J. Diver");
    l.personalMode = 1;
    l.gasMode = 1;
    l.altitudeMode = 2;
    l.location = QString::fromUtf8("Œland €");
    l.site = QStringLiteral("North reef");
    l.weather = QStringLiteral("Sunny");
    l.visibility = 15;
    l.visibilityText = QStringLiteral("Good");
    l.airTemperature = 24;
    l.waterTempMaxDepth = 12.5;
    l.waterTempAtEnd = 14.75;
    l.partner = QStringLiteral("Anna");
    l.diveMaster = QStringLiteral("Bo");
    l.boatName = QStringLiteral("Sea Star");
    l.cylinderDescription = QStringLiteral("Steel 12");
    l.cylinderSize = 12;
    l.cylinderUnits = 0;
    l.cylinderWorkPressure = 232000;
    l.cylinderStartPressure = 200000;
    l.cylinderEndPressure = 50000;
    l.sacRate = 18.5;
    l.weight = 6.5;
    l.o2Percent = 32;
    l.o2Percent2 = 36;
    l.o2Percent3 = 50;
    l.olfPercent = 40;
    l.po2Max = 1.4;
    l.rgbmPercent = 100;
    l.hpTransmitter = true;
    l.tissuePressures = {0.75, 0.8, 0.85, 0.9, 0.95, 1.0, 1.05, 1.1, 1.15};
    l.surfaceTime = 3725;
    l.otuPercent = 12;
    l.cnsPercent = 9;
    l.customTexts = {QStringLiteral("c1"), QStringLiteral("c2"), QString(), QStringLiteral("c4"),
                     QString::fromUtf8("東京")};
    // The three changes match the three cylinders below in order, mix and depth of the later two
    // switches; the first applies from the start.
    l.AddGasChange(0, 32, 0);
    l.AddGasChange(600, 36, 18.5);
    l.AddGasChange(1020, 50, 6);

    for (int i = 0; i < sampleCount; ++i) {
        Nembo9Sample s;
        s.sampleTime = (i + 1) * interval;
        // Half a sine wave with a peak near 30 m, rounded to a tenth of a metre. Dividing by
        // sampleCount + 1 keeps the first and last samples off the zero points. The header's
        // maximum depth is set separately and is not taken from this curve.
        s.depth = std::round(300.0 * std::sin(3.14159 * (i + 1) / (sampleCount + 1))) / 10.0;
        s.temperature = 14 + (i % 3) * 0.25;
        s.tankPressure = 200000 - i * 2000;
        // Only every fourth sample has a cylinder pressure, while the tank pressure is set in all
        // of them, so mixing up the two fields shows.
        s.cylinderPressure = i % 4 == 0 ? 200000 - i * 2000 : 0;
        s.sacRate = 15 + (i % 5);
        d.samples.push_back(s);
    }
    d.bookmarks = {
        {600, BookmarkType::GasChange, 18.5, 36, QStringLiteral("Gas change 36%")},
        {1020, BookmarkType::GasChange, 6, 50, QStringLiteral("Gas change 50%")},
        {300, BookmarkType::Violation, 25.4, 0, QStringLiteral("Violation")},
        {450, BookmarkType::Annotation, 28.2, 0, QString::fromUtf8("Turtle — big one")},
    };
    // The list above is not in time order. Tests that index the bookmarks or keep just the first
    // count on this sort.
    std::sort(d.bookmarks.begin(), d.bookmarks.end(),
              [](const Nembo9Bookmark &a, const Nembo9Bookmark &b) { return a.sampleTime < b.sampleTime; });
    d.cylinders = {
        {0, 32, 20.5, 600, 200000, 120000, 232000, 12, false, QStringLiteral("back gas")},
        {0, 36, 15.2, 420, 200000, 150000, 200000, 7, false, QStringLiteral("stage")},
        {0, 50, 6.0, 180, 180000, 140000, 200000, 80, true, QStringLiteral("deco")},
    };
    return d;
}

std::vector<Nembo9Sample> MergedRows(const FixtureDive &dive)
{
    std::vector<Nembo9Sample> rows = dive.samples;
    // Marks plain samples as having no mix, unlike bookmark rows, which take theirs from the
    // bookmark.
    for (Nembo9Sample &s : rows)
        s.oxygenPercent = -1;
    for (const Nembo9Bookmark &b : dive.bookmarks) {
        Nembo9Sample s;
        s.sampleTime = b.sampleTime;
        s.depth = b.depth;
        s.text = b.name;
        s.bookmarkType = b.type;
        s.oxygenPercent = b.oxygenMix;
        rows.push_back(s);
    }
    // Stable, with samples added first: at 300 s the default dive has both a sample and the
    // violation, and the sample stays ahead.
    std::stable_sort(rows.begin(), rows.end(), [](const Nembo9Sample &a, const Nembo9Sample &b) {
        return a.sampleTime < b.sampleTime;
    });
    return rows;
}
