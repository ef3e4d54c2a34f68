// The column table of a dive log's ITEMS row and the two walks over it.
#include "datastore/Nembo9LogColumns.h"

#include "datastore/TADOData.h"
#include "platform/RegionalSettings.h"

#include <cmath>
#include <variant>

namespace
{

// A cylinder pressure above this was stored on a scale 10000 times too large and reads as 0.
constexpr double OldPressureScaleLimit = 1000000;

using Member = std::variant<int Nembo9Log::*, double Nembo9Log::*, QString Nembo9Log::*, bool Nembo9Log::*,
                            TDateTime Nembo9Log::*>;

// One entry ties a column name to the log field it holds. The alternative that the variant carries
// gives the field's C++ type, and that type picks the conversion in both walks, so a new shared
// column needs one line in the table and no other code.
struct Column {
    const char *name;
    // The field's type decides, not the column's: surfaceTime is an int field in a real column, so
    // a load truncates what it finds there.
    Member member;
};

// The columns that the save writes and the loads read the same way. The temperatures and olfPercent live
// in integer columns, which keep the whole number the layer makes of them; surfaceTime is whole seconds in
// a real column.
const Column SharedColumns[] = {
    {"I_CUSTOM27", &Nembo9Log::manualLog},
    {"NAME", &Nembo9Log::title},
    {"MEMO", &Nembo9Log::notes},
    {"I_CUSTOM3", &Nembo9Log::personalMode},
    {"I_CUSTOM2", &Nembo9Log::altitudeMode},
    {"T_CUSTOM2", &Nembo9Log::personalInfo},
    {"STARTTIME", &Nembo9Log::startTime},
    {"ENDTIME", &Nembo9Log::endTime},
    {"I_CUSTOM4", &Nembo9Log::sampleInterval},
    {"DISTANCE", &Nembo9Log::diveTime},
    {"D_CUSTOM1", &Nembo9Log::surfaceTime},
    {"I_CUSTOM5", &Nembo9Log::diveSeries},
    {"I_CUSTOM23", &Nembo9Log::dcDiveNumber},
    {"D_CUSTOM9", &Nembo9Log::maxDepth},
    {"D_CUSTOM10", &Nembo9Log::meanDepth},
    {"T_CUSTOM3", &Nembo9Log::location},
    {"T_CUSTOM4", &Nembo9Log::site},
    {"I_CUSTOM22", &Nembo9Log::visibility},
    {"T_CUSTOM10", &Nembo9Log::visibilityText},
    {"T_CUSTOM11", &Nembo9Log::weather},
    {"I_CUSTOM13", &Nembo9Log::airTemperature},
    {"I_CUSTOM14", &Nembo9Log::waterTempMaxDepth},
    {"I_CUSTOM15", &Nembo9Log::waterTempAtEnd},
    {"T_CUSTOM8", &Nembo9Log::partner},
    {"T_CUSTOM9", &Nembo9Log::diveMaster},
    {"T_CUSTOM6", &Nembo9Log::boatName},
    {"T_CUSTOM7", &Nembo9Log::cylinderDescription},
    {"D_CUSTOM11", &Nembo9Log::cylinderSize},
    {"I_CUSTOM6", &Nembo9Log::cylinderUnits},
    {"D_CUSTOM12", &Nembo9Log::cylinderWorkPressure},
    {"D_CUSTOM13", &Nembo9Log::cylinderStartPressure},
    {"D_CUSTOM14", &Nembo9Log::cylinderEndPressure},
    {"D_CUSTOM4", &Nembo9Log::sacRate},
    {"D_CUSTOM6", &Nembo9Log::po2Max},
    {"I_CUSTOM12", &Nembo9Log::olfPercent},
    {"I_CUSTOM8", &Nembo9Log::o2Percent},
    {"I_CUSTOM9", &Nembo9Log::o2Percent2},
    {"I_CUSTOM10", &Nembo9Log::o2Percent3},
    {"D_CUSTOM5", &Nembo9Log::weight},
    {"I_CUSTOM7", &Nembo9Log::rgbmPercent},
    {"B_CUSTOM1", &Nembo9Log::hpTransmitter},
    {"I_CUSTOM1", &Nembo9Log::gasMode},
    {"I_CUSTOM18", &Nembo9Log::otuPercent},
    {"I_CUSTOM19", &Nembo9Log::cnsPercent},
};

// Index 0 to 8 gives D_CUSTOM15 to D_CUSTOM23, one column for each tissue.
QString TissueColumn(int i)
{
    return QStringLiteral("D_CUSTOM%1").arg(15 + i);
}

// Index 0 to 4 gives T_CUSTOM12 to T_CUSTOM16.
QString CustomTextColumn(int i)
{
    return QStringLiteral("T_CUSTOM%1").arg(12 + i);
}

} // namespace

int WholeNumberOfText(const QString &text)
{
    double value = 0;
    // A text that parses to an infinity or to no number also counts as 0, because the cast below
    // has no defined result for it.
    if (!platform::TryStrToFloat(text, value) || !std::isfinite(value))
        return 0;
    // Truncating before the range check lets 2147483647.5 through as 2147483647, while 2147483648
    // is refused.
    value = std::trunc(value);
    // Casting a double outside the range of int is undefined behaviour, so such a number reads as
    // 0.
    if (value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return static_cast<int>(value);
}

// Goes through the shared table and then adds the columns that have no counterpart of the same
// form in ReadLogColumns.
void AddLogColumns(TADOData &db, const Nembo9Log &log)
{
    for (const Column &c : SharedColumns) {
        const QString name = QString::fromLatin1(c.name);
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(log.*member)>;
                // The branch is chosen at compile time for each field type: a date-time is stored
                // as its day number, an int as a 32-bit integer, and a double, text or bool goes
                // in as it is.
                if constexpr (std::is_same_v<T, TDateTime>)
                    db.AddField(name, (log.*member).Val());
                else if constexpr (std::is_same_v<T, int>)
                    db.AddField(name, static_cast<qint32>(log.*member));
                else
                    db.AddField(name, log.*member);
            },
            c.member);
    }
    for (int i = 0; i < 9; ++i)
        db.AddField(TissueColumn(i), log.tissuePressures[i]);
    for (int i = 0; i < 5; ++i)
        db.AddField(CustomTextColumn(i), log.customTexts[i]);
    // The number is what gets stored; serialText is filled by a load and is not written back from
    // here.
    db.AddField(QStringLiteral("T_CUSTOM5"), static_cast<qint32>(log.serialNumber));
    db.AddField(QStringLiteral("I_CUSTOM16"), static_cast<qint32>(log.headerValue));
    db.AddField(QStringLiteral("I_CUSTOM17"), log.modelCarryOver);
    db.AddField(QStringLiteral("B_CUSTOM2"), log.ignored);
}

// Reads the row on which the slot's data set stands and does not move it, so it can serve as the
// body of ForEachRow.
void ReadLogColumns(TADOData &db, int slot, Nembo9Log &log)
{
    auto number = [&](const char *column) {
        return db.ReadField(slot, QString::fromLatin1(column)).toDouble();
    };
    for (const Column &c : SharedColumns) {
        const QString name = QString::fromLatin1(c.name);
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(log.*member)>;
                // Everything but text is read through a double, so one path serves integer and
                // real columns alike. A null becomes 0 or false, and an int field loses its
                // fraction: 59.9 reads as 59.
                if constexpr (std::is_same_v<T, QString>)
                    log.*member = db.ReadFieldAsString(slot, name);
                else if constexpr (std::is_same_v<T, bool>)
                    log.*member = db.ReadField(slot, name).toDouble() != 0;
                else if constexpr (std::is_same_v<T, int>)
                    log.*member = static_cast<int>(std::trunc(db.ReadField(slot, name).toDouble()));
                else
                    log.*member = db.ReadField(slot, name).toDouble();
            },
            c.member);
    }
    for (int i = 0; i < 9; ++i)
        log.tissuePressures[i] = db.ReadField(slot, TissueColumn(i)).toDouble();
    for (int i = 0; i < 5; ++i)
        log.customTexts[i] = db.ReadFieldAsString(slot, CustomTextColumn(i));
    // These two have no entry in the shared table because AddLogColumns does not write them.
    log.diveNumber = static_cast<int>(number("I_CUSTOM11"));
    log.noProfile = number("I_CUSTOM26") != 0;
    log.serialText = db.ReadFieldAsString(slot, QStringLiteral("T_CUSTOM5"));
    // The text is kept beside the number, because a serial text that is no number gives 0 here and
    // would otherwise be lost to the reader.
    log.serialNumber = WholeNumberOfText(log.serialText);
    log.deviceModel = db.ReadFieldAsString(slot, QStringLiteral("T_CUSTOM1"));
    log.modelCode = WholeNumberOfText(log.deviceModel);
    // Has to come after the table walk, which fills these three fields. A 200 bar cylinder is
    // stored as 200000 and stays; the same pressure on the old scale is 2000000000 and becomes 0.
    for (double *pressure : {&log.cylinderWorkPressure, &log.cylinderStartPressure, &log.cylinderEndPressure})
        if (*pressure > OldPressureScaleLimit)
            *pressure = 0;
}
