// The simulator's unit settings: the logbook user's keys of section "Units" in the logbook's INI file,
// found through the program folders, read as bytes and never written.
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "simulator/TSimulation.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using sondrel::TSimulation;

// Checks how the unit keys of a user become unit bytes in the simulation object. Each test has a
// temporary folder of its own, puts keys into the logbook's file there with Write, calls ReadUnits
// and looks at the result. The number at the end of a key is the application tag, which lives
// outside the fixture, so a test that needs another user sets it before ReadUnits and the
// destructor puts it back to 1 for the tests that follow.
class SimulationUnits : public ::testing::Test
{
protected:
    ~SimulationUnits() override { sondrel::SetApplicationTag(1); }

    void Write(const char *key, const QString &value)
    {
        TIniFile ini(LogbookIni());
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Units"), QLatin1String(key), value));
    }

    // The logbook's file, which the simulator finds under its own program name.
    QString LogbookIni() const { return m_dir.path() + QStringLiteral("/QZ.ini"); }

    // Must stand before m_folders, whose initialiser takes its path. Destruction runs in reverse,
    // so the folder setting ends before the directory is removed.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders{
        platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("Sondrel"))};
    TSimulation m_sim;
};

TEST_F(SimulationUnits, WithoutAnArgumentTheKeysOfUserOneAreRead)
{
    Write("Altitude_1", QStringLiteral("1"));
    Write("Pressure_1", QStringLiteral("3"));
    // User 7 has metres, so reading the wrong suffix would fail the feet check below.
    Write("Altitude_7", QStringLiteral("0"));
    m_sim.ReadUnits();
    EXPECT_TRUE(m_sim.DepthInFeet());
    EXPECT_TRUE(m_sim.PressureInPsi());
}

TEST_F(SimulationUnits, TheDepthAndPressureBytesChooseFeetAndPsi)
{
    struct Case {
        const char *altitude, *pressure;
        bool feet, psi;
    };
    sondrel::SetApplicationTag(7);
    // User 1 has feet and psi here, so falling back to the _1 keys would fail the cases that
    // expect false.
    Write("Altitude_1", QStringLiteral("1"));
    Write("Pressure_1", QStringLiteral("3"));
    // The value is cut to a byte before it is compared: 257 & 0xFF is 1, feet, and 259 & 0xFF is
    // 3, psi. One m_sim serves all cases, so a read has to replace the bytes of the read before
    // it.
    for (const Case &c :
         {Case{"1", "3", true, true}, Case{"2", "0", false, false}, Case{"0", "1", false, false},
          Case{"1", "2", true, false}, Case{"257", "259", true, true}}) {
        Write("Altitude_7", QLatin1String(c.altitude));
        Write("Pressure_7", QLatin1String(c.pressure));
        m_sim.ReadUnits();
        EXPECT_EQ(m_sim.DepthInFeet(), c.feet) << "Altitude " << c.altitude;
        EXPECT_EQ(m_sim.PressureInPsi(), c.psi) << "Pressure " << c.pressure;
        EXPECT_EQ(m_sim.GetPressureUnit(), std::atoi(c.pressure) & 0xFF);
    }
}

TEST_F(SimulationUnits, AllSevenKeysAreReadAsTheirLowBytes)
{
    sondrel::SetApplicationTag(17);
    // The -1 for Weight keeps just its low byte, 0xFF, hence the 255 expected below.
    const std::pair<const char *, const char *> keys[] = {
        {"Distance_17", "3"}, {"Speed_17", "1"},       {"Altitude_17", "1"}, {"Pressure_17", "3"},
        {"CylSize_17", "1"},  {"Temperature_17", "1"}, {"Weight_17", "-1"}};
    for (const auto &[key, value] : keys)
        Write(key, QLatin1String(value));
    m_sim.ReadUnits();
    const sondrel::UnitBytes &u = m_sim.Units();
    EXPECT_EQ(u.Distance, 3);
    EXPECT_EQ(u.Speed, 1);
    EXPECT_EQ(u.Altitude, 1);
    EXPECT_EQ(u.Pressure, 3);
    EXPECT_EQ(u.CylSize, 1);
    EXPECT_EQ(u.Temperature, 1);
    EXPECT_EQ(u.Weight, 255);
}

TEST_F(SimulationUnits, WithoutTheLogbooksFileMetresAndBarAndNoFileIsMade)
{
    m_sim.ReadUnits();
    const sondrel::UnitBytes &u = m_sim.Units();
    EXPECT_EQ(u.Distance, 2);
    EXPECT_EQ(u.Speed, 0);
    EXPECT_EQ(u.Altitude, 0);
    EXPECT_EQ(u.Pressure, 2);
    EXPECT_EQ(u.CylSize, 0);
    EXPECT_EQ(u.Temperature, 0);
    EXPECT_EQ(u.Weight, 0);
    EXPECT_FALSE(m_sim.DepthInFeet());
    EXPECT_FALSE(m_sim.PressureInPsi());
    // The folder is new for this test, so a file found here could only come from ReadUnits.
    EXPECT_FALSE(QFile::exists(LogbookIni()));
}

TEST_F(SimulationUnits, JunkValuesGiveTheDefaultsAndTheFileIsLeftAsItWas)
{
    Write("Altitude_1", QStringLiteral("feet"));
    Write("Pressure_1", QString());
    // The bytes are compared, not the values, so a rewrite that changed only the layout of the
    // file would fail too.
    QFile file(LogbookIni());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    m_sim.ReadUnits();
    EXPECT_EQ(m_sim.GetAltitudeUnit(), 0);
    EXPECT_EQ(m_sim.GetPressureUnit(), 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

} // namespace
