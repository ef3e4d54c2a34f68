// A cylinder frame on a fresh plan with the simulator's texts in force; Units sets the user's depth and
// pressure codes.
#pragma once

#include "datastore/helpers/FixString.h"
#include "simulator/widgets/TfraCylinder.h"

#include <gtest/gtest.h>
#include <memory>

namespace sondrel::testing
{

class CylinderFrameTest : public ::testing::Test
{
protected:
    CylinderFrameTest()
    {
        SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(SimulatorEnglishCatalogue()));
    }
    ~CylinderFrameTest() override { SetLanguageCatalogue(nullptr); }

    void Units(int altitude, int pressure)
    {
        UnitBytes u;
        u.Altitude = static_cast<std::uint8_t>(altitude);
        u.Pressure = static_cast<std::uint8_t>(pressure);
        m_sim.SetUnits(u);
    }

    TSimulation m_sim;
    TfraCylinder m_frame;
};

} // namespace sondrel::testing
