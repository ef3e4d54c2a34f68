// One dive log in memory: the header record with its gas changes, the profile samples, the events and the
// cylinders, as the download, the imports, the XML message and the community client hand them to the data
// module and as the loads give them back. Values are always in the stored units: metres, degrees Celsius,
// hectopascals (bar x 1000), litres, litres per minute, kilograms, whole seconds, whole oxygen percent and
// day-number date-times.
//
// Ownership: every record is a plain value owned by whoever holds it. Where the logbook handed lists of
// pointers around, these records travel in std::vector by value (a load fills a vector, a save reads one).
#pragma once

#include "platform/TDateTime.h"

#include <QString>
#include <array>
#include <vector>

// The header of one dive log (ITEMS row of kind ikDiveLog, or ikSimulation for a simulation) and its gas
// changes.
struct Nembo9Log {
    int sampleCount = 0;  // number of samples that the last load produced
    int diveNumber = 0;   // the user's logbook dive number
    int dcDiveNumber = 0; // the dive computer's number of the dive within its series (1 for the first)
    int diveSeries = 0;
    int serialNumber = 0;
    int parentId = 0;
    int itemType = 0; // ikDiveLog or ikSimulation (ItemKind, TNembo9Data.h)
    bool ignored = false;
    bool manualLog = false;
    QString serialText;
    QString title;
    QString notes;
    TDateTime startTime;
    TDateTime endTime;
    int sampleInterval = 0; // seconds
    int diveTime = 0;       // seconds
    double maxDepth = 0;
    double meanDepth = 0;
    int modelCode = 0;
    QString deviceModel;
    QString personalInfo;
    int personalMode = 0;
    int gasMode = 0; // 0 air, 1 nitrox, 2 gauge, 3 free dive, 4 mixed air
    int altitudeMode = 0;
    QString folderName; // carried by the XML message only
    QString location;
    QString site;
    QString weather;
    int visibility = 0;
    QString visibilityText;
    double airTemperature = 0;
    double waterTempMaxDepth = 0;
    double waterTempAtEnd = 0;
    QString partner;
    QString diveMaster;
    QString boatName;
    QString cylinderDescription;
    double cylinderSize = 0;
    int cylinderUnits = 0; // 0 litres, 1 or -1 cubic feet
    double cylinderWorkPressure = 0;
    double cylinderStartPressure = 0;
    double cylinderEndPressure = 0;
    double sacRate = 0;
    double weight = 0;
    int o2Percent = 0;
    int o2Percent2 = 0;
    int o2Percent3 = 0;
    int olfPercent = 0;
    double po2Max = 0; // 255: not set
    int rgbmPercent = 0;
    int headerValue = 0;
    bool hpTransmitter = false;
    std::array<double, 9> tissuePressures{};
    double modelCarryOver = 0;
    int surfaceTime = 0; // seconds of surface interval before the dive
    int otuPercent = 0;
    int cnsPercent = 0;
    bool noProfile = false;
    std::array<QString, 5> customTexts;
    // Three parallel arrays of equal length; entry 0 is the first mix (time 0, depth 0) when there is one.
    std::vector<int> gasChangeTimes;
    std::vector<int> gasChangeMixes;
    std::vector<double> gasChangeDepths;

    void ClearGasChanges();
    void AddGasChange(int time, int mix, double depth);
    int GasChangeCount() const { return static_cast<int>(gasChangeTimes.size()); }
};

// One profile sample (a TRACKPOINTS row), or a bookmark row merged among the samples by a load.
struct Nembo9Sample {
    int sampleTime = 0;  // seconds since the start of the dive
    TDateTime pointTime; // wall-clock time of the sample
    double depth = 0;
    double tankPressure = 0; // drawn in the profile, hPa
    double temperature = 0;
    double cylinderPressure = 0; // as the dive computer reported it, hPa
    double sacRate = 0;
    QString note;           // stored by the save
    QString text;           // shown at the sample: the note, or the name of a merged bookmark
    int bookmarkType = -1;  // -1 none
    int oxygenPercent = -1; // -1 none
};

// One event of the profile (a Bookmarks row).
struct Nembo9Bookmark {
    int sampleTime = 0;
    int type = 0; // stored type, or a device event code before the save maps it
    double depth = 0;
    int oxygenMix = 0; // oxygen % of a gas change; 0 none
    QString name;
};

// One cylinder of a log (a GasChanges row).
struct QZCylinderInfo {
    int logId = 0;
    int oxygenMix = 0;
    double avgDepth = 0;
    int diveTime = 0;
    int startPressure = 0; // hPa
    int endPressure = 0;
    int workPressure = 0;
    double cylinderSize = 0;    // litres
    bool cylinderUnits = false; // true: shown in cubic feet
    QString notes;
};

// Stored bookmark types (Bookmarks.Type).
namespace BookmarkType
{
constexpr int Slow = 120;
constexpr int Error = 121;
constexpr int SlowAscent = 122;
constexpr int Violation = 123;
constexpr int Bookmark = 124;
constexpr int Surface = 125;
constexpr int Deco = 126;
constexpr int Ceiling = 127;
constexpr int SafetyStop = 129;
constexpr int GasChange = 135;
constexpr int Annotation = 150;
} // namespace BookmarkType

// A surface event is never stored deeper than this.
constexpr double MaxSurfaceBookmarkDepth = 1.2;

// The stored type of a device event code (0, 2, 22 -> 129; 1 -> 121; 3, 20 -> 126; 4, 17, 122 -> 120;
// 5, 6, 21 -> 127; 7, 14, 18 -> 123; 19 -> 125); every other value is already a stored type and stays.
int StoredBookmarkType(int typeOrEventCode);
// The depth a bookmark of the stored type is kept at: a surface event at most 1.2 m.
double StoredBookmarkDepth(int storedType, double depth);
// Types 124 and 150 are the user's own marks; every other stored type counts as an alarm point.
bool IsAlarmBookmarkType(int storedType);
// The text by which the logbook names a stored type ("Gas change 32%" for a gas change); the empty text
// for an annotation, whose text is its name, and for a type the table does not name.
QString BookmarkTypeText(int storedType, int oxygenMix);
