// The per-user unit keys of the INI file: defaults, the key names another program reads, and the round trip.
#include "datastore/UnitSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Gathers the seven unit codes so that one comparison covers them all. The brace lists in the
// tests depend on this member order: {2, 0, 0, 2, 0, 0, 0} means distance 2, pressure 2 and 0 for
// the rest.
struct Codes {
    int distance, speed, depth, pressure, cylSize, temperature, weight;
    bool operator==(const Codes &) const = default;
};

// Must list the units in the member order of Codes, because all are plain ints and a swapped pair
// would still compile.
Codes CodesOf(const MQZDataConverter &u)
{
    return {u.DistanceUnit, u.SpeedUnit,       u.DepthUnit, u.PressureUnit,
            u.CylSizeUnit,  u.TemperatureUnit, u.WeightUnit};
}

class UnitSettingsTest : public ::testing::Test
{
protected:
    // Declared before m_ini, whose initializer needs the folder's path; members are built in order
    // of declaration.
    QTemporaryDir m_dir;
    TIniFile m_ini{m_dir.path() + QStringLiteral("/QZ.ini")};
};

TEST_F(UnitSettingsTest, AUserWithoutKeysGetsKilometresBarAndCelsius)
{
    MQZDataConverter units;
    // 1 is the default of none of the seven units, so a unit that the read left untouched would
    // show up.
    units.DistanceUnit = units.SpeedUnit = units.DepthUnit = units.PressureUnit = 1;
    units.CylSizeUnit = units.TemperatureUnit = units.WeightUnit = 1;
    ReadUnitSettings(m_ini, 7, units);
    EXPECT_EQ(CodesOf(units), (Codes{2, 0, 0, 2, 0, 0, 0}));
}

TEST_F(UnitSettingsTest, CodesAreWrittenUnderTheUsersKeysAndReadBack)
{
    MQZDataConverter units;
    // Each code differs from its default, so a key lost on the way would come back as a different
    // number.
    units.DistanceUnit = 3;
    units.SpeedUnit = 1;
    units.DepthUnit = 1;
    units.PressureUnit = 3;
    units.CylSizeUnit = 1;
    units.TemperatureUnit = 1;
    units.WeightUnit = 1;
    EXPECT_EQ(WriteUnitSettings(m_ini, 12, units), QString());

    // The depth unit is stored under "Altitude", not "Depth". Since another program reads these
    // names, renaming a key would break it.
    EXPECT_EQ(m_ini.ReadSection(QStringLiteral("Units")),
              (QStringList{"Distance_12", "Speed_12", "Altitude_12", "Pressure_12", "CylSize_12",
                           "Temperature_12", "Weight_12"}));
    EXPECT_EQ(m_ini.ReadString(QStringLiteral("Units"), QStringLiteral("Pressure_12"), {}),
              QStringLiteral("3"));

    MQZDataConverter read;
    ReadUnitSettings(m_ini, 12, read);
    EXPECT_EQ(CodesOf(read), CodesOf(units));
    MQZDataConverter other;
    // "Distance_1" is the beginning of "Distance_12", so a search by prefix would wrongly find the
    // other user's keys.
    ReadUnitSettings(m_ini, 1, other);
    EXPECT_EQ(CodesOf(other), (Codes{2, 0, 0, 2, 0, 0, 0})) << "the keys belong to one user";
}

TEST_F(UnitSettingsTest, ValuesThatAreNoCodeGiveTheDefault)
{
    // Covers text, a negative number, a number too large and an empty value. 256 would turn into 0
    // if it were cut to eight bits, so the range has to be checked on the full number.
    for (const char *value : {"feet", "-1", "256", ""}) {
        m_ini.WriteString(QStringLiteral("Units"), QStringLiteral("Pressure_3"), QString::fromLatin1(value));
        MQZDataConverter units;
        ReadUnitSettings(m_ini, 3, units);
        EXPECT_EQ(units.PressureUnit, 2) << value;
    }
}

TEST_F(UnitSettingsTest, AFileThatCannotBeWrittenNamesTheFirstKey)
{
    // The parent folders do not exist, so the first write fails. The result is the name of that
    // key, whereas a successful write returns an empty string.
    TIniFile unwritable(m_dir.path() + QStringLiteral("/missing/folder/QZ.ini"));
    EXPECT_EQ(WriteUnitSettings(unwritable, 4, MQZDataConverter()), QStringLiteral("Distance_4"));
}
} // namespace
