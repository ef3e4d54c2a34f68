// The simulator's cylinder frame offscreen: resets per frame, the refresh texts in each unit choice, the
// gas volume of a cubic-feet cylinder, activation and what it adds to the plan.
#include "CylinderFrameFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <memory>

namespace sondrel
{
namespace
{

using TfraCylinderTest = testing::CylinderFrameTest;

// Drives one cylinder frame through its public fields and its check box. Bind ties the frame to
// the simulation and gives it the defaults for its number, Refresh turns the fields and the user's
// units into label texts and a gas volume, and AddToPlan copies an active frame into the
// simulation's cylinder list. Bind comes first in each test that uses the other calls, because it
// overwrites the fields. Units sets the altitude and pressure codes and is called before the
// Refresh that has to show them.
TEST_F(TfraCylinderTest, BindResetsByFrameNumberAndTitlesTheFrame)
{
    EXPECT_EQ(m_frame.number, -1);
    EXPECT_EQ(m_frame.height(), TfraCylinder::TitleHeight + 1);
    for (const auto &[number, o2] : {std::pair{1, 21}, {2, 50}, {3, 99}}) {
        // Both fields are given values that differ from a fresh frame's, so the checks can tell
        // what Bind resets (the name) from what it leaves alone (the size unit).
        m_frame.sizeunit = 1;
        m_frame.name = QStringLiteral("old");
        m_frame.Bind(&m_sim, number);
        EXPECT_EQ(m_frame.o2percent, o2);
        EXPECT_DOUBLE_EQ(m_frame.po2limit, 1.6);
        EXPECT_DOUBLE_EQ(m_frame.size, 12);
        EXPECT_DOUBLE_EQ(m_frame.pressure, 200);
        EXPECT_DOUBLE_EQ(m_frame.wpressure, 200);
        EXPECT_TRUE(m_frame.name.isEmpty());
        EXPECT_EQ(m_frame.sizeunit, 1); // the size unit stays
        EXPECT_FALSE(m_frame.active);
        EXPECT_EQ(m_frame.toolTip(), QStringLiteral("Cylinder #%1").arg(number));
        EXPECT_EQ(m_frame.lblName->text(), m_frame.toolTip());
    }
}

TEST_F(TfraCylinderTest, RefreshWritesTheTextsInTheUsersUnits)
{
    struct Case {
        int altitude, pressureUnit, o2;
        double po2;
        const char *pressure, *volume, *mod;
    };
    // The 12 litre cylinder at 200 bar holds 12 * 200 = 2400 litres, which is 2400 / 28.317 = 84.8
    // cubic feet; 200 bar is 200 * 14.504 = 2901 psi. The altitude code alone decides between
    // metres and feet for the MOD: 63.1 m and 207 ft are the same depth.
    const Case cases[] = {
        {0, 2, 21, 1.6, "Pressure: 200.0 bar", "Volume Gas: 2400 liters", "MOD: 63.1 m"},
        {1, 3, 21, 1.6, "Pressure: 2901 psi", "Volume Gas: 84.8 cu ft", "MOD: 207 ft"},
        {0, 2, 32, 1.4, "Pressure: 200.0 bar", "Volume Gas: 2400 liters", "MOD: 32.6 m"},
        // Only the bar code shows litres; an unset pressure code shows cubic feet with bar pressures.
        {0, 0, 21, 1.6, "Pressure: 200.0 bar", "Volume Gas: 84.8 cu ft", "MOD: 63.1 m"},
    };
    m_frame.Bind(&m_sim, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mod);
        Units(c.altitude, c.pressureUnit);
        m_frame.o2percent = c.o2;
        m_frame.po2limit = c.po2;
        m_frame.Refresh();
        EXPECT_EQ(m_frame.lblPressure->text(), QString::fromLatin1(c.pressure));
        EXPECT_EQ(m_frame.lblVolumeGas->text(), QString::fromLatin1(c.volume));
        EXPECT_EQ(m_frame.lblMOD->text(), QString::fromLatin1(c.mod));
        EXPECT_EQ(m_frame.lblO2pct->text(), QStringLiteral("O2%: %1%").arg(c.o2));
        EXPECT_EQ(m_frame.lblPO2->text(), QStringLiteral("PO2: %1").arg(c.po2, 0, 'f', 1));
        EXPECT_EQ(m_frame.lblSize2->text(), QStringLiteral("Size: 12.0 liters"));
        // The volume stays in litres whatever the units are; only the label text is converted. The
        // bar's maximum follows the volume, so this cylinder is drawn full.
        EXPECT_EQ(m_frame.gasvolume, 2400);
        EXPECT_EQ(m_frame.prgSize->maximum(), 2400);
        EXPECT_EQ(m_frame.prgSize->value(), 2400);
        EXPECT_TRUE(m_frame.lblAvgDepth->text().isEmpty());
    }
}

TEST_F(TfraCylinderTest, CubicFeetCylinderHoldsItsWorkingPressureShare)
{
    Units(0, 2);
    m_frame.Bind(&m_sim, 1);
    // With this size unit, size is the gas held at the working pressure, in cubic feet. 80 cu ft
    // are about 2265 litres, and at 200 of 207 bar the share is 2265.3 * 200 / 207 = 2188.7, of
    // which 2188 is expected.
    m_frame.sizeunit = 1;
    m_frame.size = 80;
    m_frame.wpressure = 207;
    m_frame.Refresh();
    EXPECT_EQ(m_frame.gasvolume, 2188);
    EXPECT_EQ(m_frame.lblVolumeGas->text(), QStringLiteral("Volume Gas: 2188 liters"));
    EXPECT_EQ(m_frame.lblSize2->text(), QStringLiteral("Size: 80.0 cu ft"));
    // Refresh writes the replacement back into the field before it takes the share, so 200 of 200
    // bar gives the full 2265 litres.
    m_frame.wpressure = 0; // taken as 200 bar
    m_frame.Refresh();
    EXPECT_DOUBLE_EQ(m_frame.wpressure, 200);
    EXPECT_EQ(m_frame.gasvolume, 2265);
}

TEST_F(TfraCylinderTest, ActivationShowsTheBodyAndOnlyAnActiveFrameJoinsThePlan)
{
    int determined = 0;
    m_frame.OnAscentDetermined = [&] { ++determined; };
    m_frame.Bind(&m_sim, 2);
    m_frame.AddToPlan();
    EXPECT_TRUE(m_sim.cylinders.empty());

    // Each click toggles the box, and both directions call OnAscentDetermined, which is why the
    // counter ends at 2.
    m_frame.chkActive->click();
    EXPECT_TRUE(m_frame.active);
    // isHidden tells the panel's own state. isVisible would be false in any case, as the frame
    // itself is never shown in this test.
    EXPECT_FALSE(m_frame.panCylinder->isHidden());
    EXPECT_EQ(m_frame.height(), TfraCylinder::TitleHeight + TfraCylinder::BodyHeight + 10);
    EXPECT_EQ(determined, 1);
    // The plan keeps whole numbers and drops the fraction: 11.9 becomes 11 and 232.7 becomes 232.
    // The 50 % oxygen checked below is the default that Bind gave to number 2.
    m_frame.size = 11.9;
    m_frame.pressure = 232.7;
    m_frame.name = QStringLiteral("Deco");
    m_frame.AddToPlan();
    ASSERT_EQ(m_sim.cylinders.size(), 1u);
    const cylinder &c = m_sim.cylinders[0];
    EXPECT_EQ(c.o2, 50);
    EXPECT_DOUBLE_EQ(c.po2, 1.6);
    EXPECT_EQ(c.name, QStringLiteral("Deco"));
    EXPECT_EQ(c.size, 11);
    EXPECT_EQ(c.pressure, 232);
    EXPECT_EQ(c.wpressure, 200);
    EXPECT_FALSE(c.used);
    EXPECT_FALSE(c.lowgas);

    m_frame.chkActive->click();
    EXPECT_FALSE(m_frame.active);
    EXPECT_TRUE(m_frame.panCylinder->isHidden());
    EXPECT_EQ(m_frame.height(), TfraCylinder::TitleHeight + 1);
    EXPECT_EQ(determined, 2);
}

TEST_F(TfraCylinderTest, SetFromCylinderTakesTheFileValuesAndNamesTheTitle)
{
    m_frame.Bind(&m_sim, 3);
    cylinder c;
    c.o2 = 36;
    c.po2 = 1.4;
    c.size = 15;
    c.pressure = 180;
    c.wpressure = 300;
    c.name = QStringLiteral("Stage");
    m_frame.SetFromCylinder(c);
    EXPECT_EQ(m_frame.o2percent, 36);
    EXPECT_DOUBLE_EQ(m_frame.po2limit, 1.4);
    EXPECT_DOUBLE_EQ(m_frame.size, 15);
    EXPECT_DOUBLE_EQ(m_frame.pressure, 180);
    EXPECT_DOUBLE_EQ(m_frame.wpressure, 200); // not taken from the file
    EXPECT_EQ(m_frame.lblName->text(), QStringLiteral("Cylinder #3 : Stage"));
    // With an empty name the title has to lose the separator as well, not only the name.
    c.name.clear();
    m_frame.SetFromCylinder(c);
    EXPECT_EQ(m_frame.lblName->text(), QStringLiteral("Cylinder #3"));
}

// The frame as the main window shows it, for looking at: an active frame beside an inactive one.
TEST_F(TfraCylinderTest, Screenshot)
{
    Units(0, 2);
    QWidget window;
    // The 12 extra pixels of width are a margin of 4 on the left, between the frames and on the
    // right.
    window.resize(2 * TfraCylinder::Width + 12, TfraCylinder::TitleHeight + TfraCylinder::BodyHeight + 20);
    auto *first = new TfraCylinder(&window);
    auto *second = new TfraCylinder(&window);
    first->Bind(&m_sim, 1);
    second->Bind(&m_sim, 2);
    first->move(4, 4);
    second->move(TfraCylinder::Width + 8, 4);
    first->chkActive->click();
    window.show();
    QCoreApplication::processEvents();
    // Passes when the picture can be saved; its content is compared with nothing.
    ASSERT_TRUE(window.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_cylinder_frames.png")));
}

} // namespace
} // namespace sondrel
