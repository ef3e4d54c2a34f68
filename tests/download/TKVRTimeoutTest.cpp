// The client's cases that wait out the libraries' time-outs: an instrument that never answers, and a
// probe that finds nothing on any port.
#include "InstrumentFixture.h"

#include "LegacyFiles.h"

namespace tkvrtest
{
namespace
{

using oldfamilies::ProbePeer;
using transfertest::WindowDriver;

TEST_F(InstrumentFixture, SilentInstrumentShowsTheTimeOutOnceAndTranslatesNothing)
{
    EmulatedInstrument instrument(1, ImageWithDives(1));
    instrument.line().setFaults(Silent());
    WindowDriver driver;
    EXPECT_EQ(m_kvr.TransferProMem(1, QStringLiteral("Pellix"), PortIndex, 40), 99);
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Operation timed out (99)")});
    EXPECT_FALSE(DumpExists());
}

TEST_F(InstrumentFixture, ProbeOfSilentPortsFindsNothingAndNeverOpensAPortAboveIndex7)
{
    std::vector<std::unique_ptr<ProbePeer>> silent;
    for (int com = 1; com <= 8; ++com)
        silent.push_back(std::make_unique<ProbePeer>(com, ProbePeer::Kind::Silent));
    ProbePeer cableAtIndex8(9, ProbePeer::Kind::Cable);
    EXPECT_EQ(m_kvr.TestPCIF(), -11);
    for (const auto &peer : silent)
        EXPECT_FALSE(peer->line().link().received().empty()) << "every port up to index 7 is probed";
    EXPECT_TRUE(cableAtIndex8.line().link().received().empty());
    EXPECT_TRUE(cableAtIndex8.line().lines().changes().empty()) << "the port was opened";
}

} // namespace
} // namespace tkvrtest
