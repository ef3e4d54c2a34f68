// The exports of KVRTRN32: each copies the caller's block into a buffer of its own, builds the family's
// transfer object from it, runs the transfer window (or the probe's hidden window) and returns the result.
// No exception reaches the caller.
#include "KVRTRN32.h"

#include "CableProbe.h"
#include "DCTransfer.h"
#include "ExportGuard.h"
#include "RunWindow.h"
#include "TransferWindow.h"
#include "kvrcom32/kvrcom32.h"

#include <cstring>

namespace kvrtrn32
{
namespace
{

using legacy::blockText;
using legacy::TextEnd;

// A buffer of the call's own, the caller's block copied into it byte for byte; nothing is written back.
template <typename Block> Block copyOf(const Block &caller)
{
    Block block;
    std::memcpy(&block, &caller, sizeof block);
    return block;
}

// The fields that the transfer and the settings blocks share, by name.
template <typename Block> void copyInto(const Block &block, DCTransfer &transfer)
{
    transfer.WINX = static_cast<std::int16_t>(block.XPOS);
    transfer.WINY = static_cast<std::int16_t>(block.YPOS);
    transfer.FONTSIZE = block.FONTSIZE;
    transfer.FONTSTYLE = block.FONTSTYLE;
    transfer.FONTCHARSET = block.FONTCHARSET & 0xFF;
    transfer.FONTNAME = blockText(block.FONTNAME);
    transfer.ICONNUMBER = block.ICONNUMBER;
    transfer.PROFILENAME = blockText(block.FILENAME);
    transfer.HELPFILENAME = blockText(block.HELPFILENAME);
    transfer.HELPCONTEXTSTRING = blockText(block.HELPCONTEXTSTRING);
    transfer.TITLE = blockText(block.TITLE);
    transfer.LINE1 = blockText(block.LINE1);
    transfer.LINE2 = blockText(block.LINE2);
    transfer.LINE3 = blockText(block.LINE3);
    transfer.STARTBUTTONTEXT = blockText(block.STARTBUTTONTEXT);
    transfer.CANCELBUTTONTEXT = blockText(block.CANCELBUTTONTEXT);
    transfer.PCTMESSAGETEXT = blockText(block.PCTMESSAGETEXT);
    transfer.PROGRESSTEXT = blockText(block.PROGRESSTEXT);
    transfer.COMPORTNUMBER = static_cast<std::int16_t>(block.COMPORTNUMBER);
    transfer.COMTIMEDELAY = block.TIMEDELAY;
}

std::int32_t runWindow(DCTransfer &transfer)
{
    if (!legacy::ensureApplication())
        return kvrcom32::OtherCommError;
    TransferWindow window;
    return window.runTransfer(transfer);
}

// Bits that start a settings write, per family; none for family 0 and unknown families.
std::uint8_t acceptedBits(std::int32_t dcType)
{
    switch (dcType) {
    case 1:
        return WritePersonalText | ClearMaxDepth;
    case 2:
        return WritePersonalText | WriteSampleRate;
    case 3:
        return WritePersonalText | ClearMaxDepth | WriteSampleRate;
    case 4:
        return WritePersonalText | ClearMaxDepth | WriteSampleRate | Clear5C | Clear5E;
    default:
        return 0;
    }
}

std::int32_t transferProMem(const KVRTransferBlock &caller)
{
    const KVRTransferBlock block = copyOf(caller);
    std::unique_ptr<DCTransfer> transfer = makeTransfer(block.DCTYPE, false);
    if (!transfer)
        return NothingToDo;
    copyInto(block, *transfer);
    transfer->TRANSFERACTION = ReadMemory;
    return runWindow(*transfer);
}

std::int32_t writeSettings(const KVRWriteSettingsBlock &caller)
{
    const KVRWriteSettingsBlock block = copyOf(caller);
    const std::uint8_t accepted = acceptedBits(block.DCTYPE);
    if (accepted == 0)
        return 0;
    if ((block.ACTION & accepted) == 0)
        return NothingToDo;
    std::unique_ptr<DCTransfer> transfer = makeTransfer(block.DCTYPE, true);
    copyInto(block, *transfer);
    transfer->TRANSFERACTION = static_cast<std::uint8_t>(block.ACTION);
    transfer->DCPERSONALDATA = blockText(block.DCPERSONALDATA, TextEnd::TrailingBlanks);
    transfer->DCSAMPLERATE = static_cast<std::uint8_t>(block.DCSAMPLERATE);
    return runWindow(*transfer);
}

} // namespace
} // namespace kvrtrn32

extern "C" int32_t KVRTransferProMem(const KVRTransferBlock *block)
{
    if (!block)
        return kvrtrn32::NothingToDo;
    return kvrtrn32::guarded([&] { return kvrtrn32::transferProMem(*block); });
}

extern "C" int32_t KVRWriteSettings(const KVRWriteSettingsBlock *block)
{
    if (!block)
        return 0;
    return kvrtrn32::guarded([&] { return kvrtrn32::writeSettings(*block); });
}

extern "C" int32_t KVRTestPCIF(const KVRTestPCIFBlock *caller)
{
    if (!caller)
        return kvrtrn32::NothingFound;
    return kvrtrn32::guarded([&]() -> std::int32_t {
        const KVRTestPCIFBlock block = kvrtrn32::copyOf(*caller);
        if (!legacy::ensureApplication())
            return -kvrcom32::OtherCommError;
        return kvrtrn32::probeCable(block.FIRSTCOMPORT, block.LASTCOMPORT);
    }, kvrtrn32::FailureSign::Negative);
}
