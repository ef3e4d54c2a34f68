// The recording double of KVRTRN32's and QZEXPORT's exports that the client calls.
#include "RecordingLibraries.h"

#include "KVRTRN32.h"
#include "KvrTranslateExports.h"
#include "QzExport.h"

#include <stdexcept>

namespace recording
{
namespace
{

// Shared by every test in the program, so calls and scripts stay until Reset.
std::vector<Call> g_calls;
std::map<std::string, Script> g_scripts;

// Copies the whole block, since the pointer is the caller's, and does so before the script runs: a
// call that throws is recorded too.
template <typename Block> std::int32_t Record(const char *entry, const Block *block)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(block);
    g_calls.push_back(Call{entry, std::vector<std::uint8_t>(bytes, bytes + sizeof(Block))});
    // A copy, so that the action may itself change the scripts. An entry without a script gets a
    // default one here and answers 0.
    const Script script = g_scripts[entry];
    if (script.onCall)
        script.onCall();
    if (script.raise)
        throw std::runtime_error("library fault");
    return script.result;
}

} // namespace

// Refers to the live list: a later call or Reset can invalidate references to its elements.
const std::vector<Call> &Calls()
{
    return g_calls;
}

void Reset()
{
    g_calls.clear();
    g_scripts.clear();
}

void SetScript(const std::string &entry, Script script)
{
    g_scripts[entry] = std::move(script);
}

} // namespace recording

extern "C" {

// The name given to Record is the key that SetScript must use, letter for letter.
int32_t KVRTransferProMem(const KVRTransferBlock *block)
{
    return recording::Record("KVRTransferProMem", block);
}

int32_t KVRWriteSettings(const KVRWriteSettingsBlock *block)
{
    return recording::Record("KVRWriteSettings", block);
}

int32_t KVRTestPCIF(const KVRTestPCIFBlock *block)
{
    return recording::Record("KVRTestPCIF", block);
}

int32_t KVRTranslateProfMem(const KVRTranslateBlock *block)
{
    return recording::Record("KVRTranslateProfMem", block);
}

int32_t ExportLog(const ExportLogBlock *block)
{
    return recording::Record("ExportLog", block);
}
}
