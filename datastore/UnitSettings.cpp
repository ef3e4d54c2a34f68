// The unit keys of the INI file mapped onto the converter member each one fills.
#include "datastore/UnitSettings.h"

#include "datastore/helpers/UnitKeys.h"

#include <cstdint>

namespace
{

struct UnitMember {
    UnitKey key;
    std::uint8_t MQZDataConverter::*unit;
};

// The order is the order of the writes.
const UnitMember kMembers[] = {
    {UnitDistance, &MQZDataConverter::DistanceUnit}, {UnitSpeed, &MQZDataConverter::SpeedUnit},
    {UnitAltitude, &MQZDataConverter::DepthUnit},    {UnitPressure, &MQZDataConverter::PressureUnit},
    {UnitCylSize, &MQZDataConverter::CylSizeUnit},   {UnitTemperature, &MQZDataConverter::TemperatureUnit},
    {UnitWeight, &MQZDataConverter::WeightUnit},
};

} // namespace

void ReadUnitSettings(const TIniFile &ini, int userId, MQZDataConverter &units)
{
    const auto codes = ReadUnitCodes(ini, userId);
    for (const UnitMember &member : kMembers) {
        const int code = codes[member.key];
        // A code is one byte; a value beyond that is no code at all.
        units.*member.unit =
            static_cast<std::uint8_t>(code >= 0 && code <= 255 ? code : UnitKeyDefault(member.key));
    }
}

QString WriteUnitSettings(TIniFile &ini, int userId, const MQZDataConverter &units)
{
    for (const UnitMember &member : kMembers) {
        if (!ini.WriteInteger(UnitsSection(), UnitKeyName(member.key, userId), units.*member.unit))
            return UnitKeyName(member.key, userId);
    }
    return {};
}
