// The cable probe over emulated ports: it finds the echoing cable, and tells a modem, silence and a port
// that cannot be opened apart by their codes.
#include "TransferFixture.h"

#include "CableProbe.h"
#include "ExportGuard.h"
#include "OldInstruments.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace transfertest
{
namespace
{

using oldfamilies::ProbePeer;
using Kind = ProbePeer::Kind;

struct Placed {
    int port;
    Kind kind;
};

class CableProbeTest : public TransferFixture
{
protected:
    // Puts each peer at its port (COM port+1); ports without a peer have no device.
    std::int32_t probe(std::int32_t first, std::int32_t last, const std::vector<Placed> &peers)
    {
        std::vector<std::unique_ptr<ProbePeer>> placed;
        for (const Placed &peer : peers)
            placed.push_back(std::make_unique<ProbePeer>(peer.port + 1, peer.kind));
        const KVRTestPCIFBlock block{first, last};
        const std::int32_t result = KVRTestPCIF(&block);
        EXPECT_EQ(block.FIRSTCOMPORT, first);
        EXPECT_EQ(block.LASTCOMPORT, last);
        return result;
    }
};

TEST_F(CableProbeTest, ResultsByWhatThePortsHold)
{
    constexpr std::int32_t NoDevice = -1; // minus SetPortEx's "no serial device at this number"
    struct Case {
        const char *what;
        std::int32_t first, last;
        std::vector<Placed> peers;
        std::int32_t result;
    } cases[] = {
        {"a cable on port 3 after three empty ports", 0, 3, {{3, Kind::Cable}}, 3},
        {"a modem", 1, 1, {{1, Kind::Modem}}, kvrtrn32::ModemAnswered},
        {"a silent port", 2, 2, {{2, Kind::Silent}}, kvrtrn32::NothingFound},
        {"a cable after a modem",
         1,
         4,
         {{1, Kind::Modem}, {2, Kind::Silent}, {3, Kind::Cable}, {4, Kind::Cable}},
         3},
        {"an empty port after a modem", 1, 2, {{1, Kind::Modem}}, NoDevice},
        {"a modem after an empty port", 1, 2, {{2, Kind::Modem}}, kvrtrn32::ModemAnswered},
        // The range is cut to ports 0 to 7 and put in order.
        {"up to 10 probes port 7", 0, 10, {{7, Kind::Cable}}, 7},
        {"port 8 is never probed", 7, 10, {{7, Kind::Silent}, {8, Kind::Cable}}, kvrtrn32::NothingFound},
        {"5 to 2 probes 2 to 5", 5, 2, {{2, Kind::Cable}}, 2},
        // Silence changes nothing: the empty ports 2 to 4 leave their code.
        {"5 to 2 stops at 5", 5, 2, {{5, Kind::Silent}, {6, Kind::Cable}}, NoDevice},
    };
    for (const Case &c : cases)
        EXPECT_EQ(probe(c.first, c.last, c.peers), c.result) << c.what;
}

TEST_F(CableProbeTest, SendsAtTwiceWithRtsHighOnASilentPort)
{
    ProbePeer silent(1, Kind::Silent);
    const KVRTestPCIFBlock block{0, 0};
    EXPECT_EQ(KVRTestPCIF(&block), kvrtrn32::NothingFound);
    EXPECT_EQ(silent.line().link().received(), (ptylink::Bytes{'A', 'T', '\r', 'A', 'T', '\r'}));
    std::vector<bool> rts;
    for (const auto &change : silent.line().lines().changes(ptylink::LineRecorder::Line::Rts))
        rts.push_back(change.level);
    EXPECT_EQ(rts, (std::vector<bool>{true, false, true, false}));
}

// The probe answers a port number for success, so an exception inside it must never read as a port.
TEST(ExportGuardTest, AnExceptionIsAFailureCodeOfTheExportsOwnSign)
{
    const auto throwsError = []() -> std::int32_t { throw std::runtime_error("broken"); };
    const auto throwsNoMemory = []() -> std::int32_t { throw std::bad_alloc(); };
    EXPECT_EQ(kvrtrn32::guarded(throwsError), kvrcom32::OtherCommError);
    EXPECT_EQ(kvrtrn32::guarded(throwsNoMemory), kvrcom32::NoMemory);
    EXPECT_EQ(kvrtrn32::guarded(throwsError, kvrtrn32::FailureSign::Negative), -kvrcom32::OtherCommError);
    EXPECT_EQ(kvrtrn32::guarded(throwsNoMemory, kvrtrn32::FailureSign::Negative), -kvrcom32::NoMemory);
    EXPECT_EQ(kvrtrn32::guarded([] { return std::int32_t{3}; }, kvrtrn32::FailureSign::Negative), 3);
}

} // namespace
} // namespace transfertest
