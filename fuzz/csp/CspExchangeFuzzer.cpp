// Fuzz target: TCspProtocol and its caching form against a peer whose replies come from the fuzzer.
#include "CspExchange.h"
#include "ScriptedPeer.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Varvik::setErrorLogFile("/dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qzfuzz::FuzzInput in(data, size);
    const qzfuzz::CspSettings settings = qzfuzz::CspSettings::read(in);
    qzfuzz::ScriptedPeer peer(in);
    qzfuzz::runCspExchange(settings, peer);
    return 0;
}
