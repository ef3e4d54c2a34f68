// The unit keys of the INI file, their defaults and the converter member each one fills.
#include "datastore/UnitSettings.h"

#include <cstdint>

namespace
{

const QString kSection = QStringLiteral("Units");

struct UnitKey {
    const char *name;
    std::uint8_t MQZDataConverter::*unit;
    int defaultCode;
};

// The order is the order of the writes.
const UnitKey kKeys[] = {
    {"Distance_", &MQZDataConverter::DistanceUnit, 2},
    {"Speed_", &MQZDataConverter::SpeedUnit, 0},
    {"Altitude_", &MQZDataConverter::DepthUnit, 0},
    {"Pressure_", &MQZDataConverter::PressureUnit, 2},
    {"CylSize_", &MQZDataConverter::CylSizeUnit, 0},
    {"Temperature_", &MQZDataConverter::TemperatureUnit, 0},
    {"Weight_", &MQZDataConverter::WeightUnit, 0},
};

QString KeyOf(const UnitKey &key, int userId)
{
    return QLatin1String(key.name) + QString::number(userId);
}

} // namespace

void ReadUnitSettings(const TIniFile &ini, int userId, MQZDataConverter &units)
{
    for (const UnitKey &key : kKeys) {
        int code = ini.ReadInteger(kSection, KeyOf(key, userId), key.defaultCode);
        // A code is one byte; a value beyond that is no code at all.
        units.*key.unit = static_cast<std::uint8_t>(code >= 0 && code <= 255 ? code : key.defaultCode);
    }
}

QString WriteUnitSettings(TIniFile &ini, int userId, const MQZDataConverter &units)
{
    for (const UnitKey &key : kKeys) {
        if (!ini.WriteInteger(kSection, KeyOf(key, userId), units.*key.unit))
            return KeyOf(key, userId);
    }
    return {};
}
