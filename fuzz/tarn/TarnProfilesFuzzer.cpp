// Fuzz target: TTarnProtocol's block replies and profile stream, and TarnDevice::parseProfile.
#include "ScriptedPeer.h"
#include "TarnExchange.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"

// Points the error log at /dev/null once, then hands each input to one of two runs; both draw on
// the same FuzzInput, so the order of the byte() calls fixes the input's layout.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Varvik::setErrorLogFile("/dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qzfuzz::FuzzInput in(data, size);
    if (in.byte() % 2 == 0) {
        const std::uint8_t modelCode = in.byte();
        qzfuzz::ScriptedPeer peer(in);
        qzfuzz::runTarnDownload(modelCode, peer);
    } else {
        qzfuzz::runTarnParse(in);
    }
    return 0;
}
