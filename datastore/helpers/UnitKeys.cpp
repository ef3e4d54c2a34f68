// The unit keys' names and defaults, and the reading of a user's raw codes.
#include "datastore/helpers/UnitKeys.h"

namespace
{

struct UnitKeyEntry {
    const char *name;
    int defaultCode;
};

// Indexed by UnitKey; the order is also the order in which the logbook writes them.
constexpr std::array<UnitKeyEntry, UnitKeyCount> kKeys{{
    {"Distance_", 2},
    {"Speed_", 0},
    {"Altitude_", 0},
    {"Pressure_", 2},
    {"CylSize_", 0},
    {"Temperature_", 0},
    {"Weight_", 0},
}};

} // namespace

QString UnitsSection()
{
    return QStringLiteral("Units");
}

QString UnitKeyName(UnitKey key, int userId)
{
    return QLatin1String(kKeys[key].name) + QString::number(userId);
}

int UnitKeyDefault(UnitKey key)
{
    return kKeys[key].defaultCode;
}

std::array<int, UnitKeyCount> ReadUnitCodes(const TIniFile &ini, int userId)
{
    std::array<int, UnitKeyCount> codes{};
    for (int k = 0; k < UnitKeyCount; ++k) {
        const auto key = static_cast<UnitKey>(k);
        codes[k] = ini.ReadInteger(UnitsSection(), UnitKeyName(key, userId), UnitKeyDefault(key));
    }
    return codes;
}
