// The base of the transfer classes: Setup, the shared serial helpers, the sum and the family table.
#include "DCTransfer.h"

#include "RunClock.h"
#include "RunFile.h"
#include "TransferWindow.h"
#include "kvrcom32/kvrcom32.h"

#include <algorithm>

namespace kvrtrn32
{
namespace
{

// Holds what the transfer families share: preparing the window and image file, serial sending and
// reading, the deadline, and the choice of class for a type number. makeTransfer builds the object
// and Setup readies its window, which must already be set. startDeadline records a timeout that
// readWaiting later uses to extend DONETIME, so it has to run before reads that move the deadline.
const char *iconFileName(std::int32_t number)
{
    static const char *const names[] = {"VRN.ICO",  "TAVI.ICO",    "VRNALPHA.ICO", "VRNNIT.ICO",
                                        "Tarn.ICO", "CORVANE.ICO", "BRONTEL.ICO",  "PELLIX.ICO"};
    return number >= 1 && number <= 8 ? names[number - 1] : "";
}

} // namespace

void DCTransfer::Setup()
{
    if (!HELPFILENAME.empty())
        m_window->setHelp(legacy::windowText(HELPFILENAME), "~" + legacy::windowText(HELPCONTEXTSTRING));
    m_window->moveTo(WINX, WINY);
    m_window->applyFont(FONTNAME.empty() ? QString("System") : legacy::windowText(FONTNAME), FONTSIZE,
                        FONTSTYLE, FONTCHARSET);
    if (PCTMESSAGETEXT.empty())
        PCTMESSAGETEXT = "%";
    DCICONFILENAME = iconFileName(ICONNUMBER);
    legacy::BinaryFile image;
    // Creating and closing the file at once brings out a bad path before the transfer; the error
    // lands in LASTERRORCODE, as Setup returns nothing.
    if (legacy::FileError e = image.create(PROFILENAME.str()); e != legacy::FileError::None)
        LASTERRORCODE = ImageFileError + legacy::code(e);
    else if (legacy::FileError e = image.close(); e != legacy::FileError::None)
        LASTERRORCODE = ImageFileError + legacy::code(e);
}

// Sums all bytes but the last, which is the received sum, modulo 256: F0 20 10 gives 10 and
// matches. An empty queue gives 0.
std::uint8_t DCTransfer::Checksum(const legacy::ByteQueue &queue) const
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < queue.records(); ++i)
        sum = static_cast<std::uint8_t>(sum + queue.get(i));
    return sum;
}

// Accepts any instrument; DCPacketTransfer has its own check of the model byte.
bool DCTransfer::CheckModel()
{
    DEVICEMODELCHECKED = 1;
    PROFILEQ.free();
    return true;
}

void DCTransfer::setLine(std::int32_t baudRate, std::int16_t parity, std::int16_t dataBits,
                         std::int16_t stopBits)
{
    COMBAUDRATE = baudRate;
    COMPARITY = parity;
    COMDATABITS = dataBits;
    COMSTOPBITS = stopBits;
}

void DCTransfer::send(std::uint8_t byte) const
{
    kvrcom32::ComPutc(COMPORTNUMBER, byte);
}

void DCTransfer::startDeadline(std::int32_t hundredths)
{
    m_timeout = hundredths;
    DONETIME = legacy::clockHundredths() + hundredths;
}

std::size_t DCTransfer::readWaiting(legacy::ByteQueue &queue, Deadline deadline, Count count)
{
    std::size_t read = 0;
    for (std::int16_t c; (c = kvrcom32::ComGetc(COMPORTNUMBER)) >= 0; ++read) {
        queue.add(static_cast<std::uint8_t>(c));
        if (count == Count::Yes)
            ++DCBYTESREAD;
    }
    // The deadline only ever moves later: a 400 timeout started at 1000 ends at 1400, and a byte
    // read at 1100 with a delay of 10 makes it 1510.
    if (read > 0 && deadline == Deadline::Move)
        DONETIME = std::max(DONETIME, legacy::clockHundredths() + m_timeout + COMTIMEDELAY);
    return read;
}

bool DCTransfer::stopped() const
{
    return m_window->isClosing();
}

void DCTransfer::waitUntilSent() const
{
    // Yielding keeps the window responsive, and closing it ends the wait even with bytes unsent.
    while (kvrcom32::TxUsed(COMPORTNUMBER) > 0 && !stopped()) {
        legacy::RunWindow::yield();
        legacy::pauseHundredths(1);
    }
}

// Pads with blanks or cuts to 30 first, so the result has exactly width bytes up to 30: "ANNA" at
// width 20 gets 16 blanks.
std::string personalBytes(const legacy::FixedText<30> &text, std::size_t width)
{
    std::string bytes = text.str();
    bytes.resize(30, ' ');
    return bytes.substr(0, width);
}

// Returns null for an unknown type; settings matters only for type 2.
std::unique_ptr<DCTransfer> makeTransfer(std::int32_t dcType, bool settings)
{
    std::unique_ptr<DCTransfer> transfer;
    switch (dcType) {
    case 0:
        transfer = std::make_unique<DCEchoTransfer>();
        break;
    case 1:
    case 3:
    case 4:
        transfer = std::make_unique<DCPacketTransfer>(static_cast<std::uint8_t>(dcType));
        break;
    case 2:
        if (settings)
            transfer = std::make_unique<DCSettingsTransfer>();
        else
            transfer = std::make_unique<DCImageTransfer>();
        break;
    default:
        return nullptr;
    }
    // Set after construction, so constructors cannot rely on DCTYPE; the packet class gets its
    // number as an argument.
    transfer->DCTYPE = static_cast<std::uint8_t>(dcType);
    return transfer;
}

} // namespace kvrtrn32
