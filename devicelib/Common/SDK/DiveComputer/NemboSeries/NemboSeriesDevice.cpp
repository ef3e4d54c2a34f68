// The newer family's device: construction and identification, device memory for the log reader, the
// identity, personal text and histories, and the commands that change the instrument's records. The dive
// list and the profiles are NemboSeriesLog.cpp.
#include "NemboSeriesDevice.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/NemboSeries/NemboSeriesChannel.h"
#include "Common/SDK/DiveComputer/NemboSeries/diveLogReader.h"
#include "Common/SDK/DiveComputer/NemboSeries/persMemory.h"
#include "Common/SDK/DiveComputer/NemboSeries/persObj.h"

#include <cstring>

namespace Varvik
{

using namespace NemboSeries;
namespace CspProtocol = Communication::CspProtocol;

namespace
{

constexpr std::uint32_t SERNO_ADDR = 35;
constexpr std::uint32_t Nembo9_PERS_PERSANAL_INFO_AT = 350;
// The last of these bytes is forced to zero on reading, which leaves at most 39 characters of
// text.
constexpr std::uint32_t SZ_PERSONAL_INFO = 40;
constexpr std::size_t DIVE_HISTORY_SIZE = 6;
constexpr std::size_t FREE_DIVE_HISTORY_SIZE = 16;

std::uint32_t le16(const std::uint8_t *bytes)
{
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t le32(const std::uint8_t *bytes)
{
    // le16 returns an unsigned 32-bit value, so shifting the upper half by 16 cannot run into a
    // sign bit.
    return le16(bytes) | le16(bytes + 2) << 16;
}

std::int32_t hms(const std::uint8_t *bytes)
{
    // Hours, minutes and seconds in one byte each, as seconds: 1, 2, 3 gives 3600 + 120 + 3 =
    // 3723.
    return bytes[0] * 3600 + bytes[1] * 60 + bytes[2];
}

} // namespace

// The device that readMemoryHook serves. The hook is a static function without an object, so only
// one device at a time can stand behind it.
NemboSeriesDevice *NemboSeriesDevice::s_this = nullptr;

NemboSeriesDevice::NemboSeriesDevice(int portNumber, unsigned char, bool plainCable)
    : NemboSeriesDevice(makeChannel(portNumber, plainCable), portNumber, plainCable)
{
}

// The protocol keeps working on the raw channel pointer, so m_channel must be declared before
// m_protocol in the class: it is then built first and destroyed last.
NemboSeriesDevice::NemboSeriesDevice(std::unique_ptr<Communication::IChannel> channel, int portNumber,
                                     bool plainCable)
    : m_channel(std::move(channel)), m_protocol(m_channel.get(), 0x8000)
{
    m_protocol.setReadChunk(120);
    m_protocol.setWriteChunk(120);
    m_protocol.setBigEndianAddress(true);
    m_protocol.setChecksumStart(0);
    m_protocol.setRetries(3);
    m_protocol.setTimeout(1000);
    m_protocol.setErrorCounter(&m_cspErrorCount);

    // While another identified device is registered, this one stops here: it sends no command and
    // leaves the log model, the hook and s_this as the first device set them.
    if (!VERIFY(s_this == 0)) {
        DebugTrace() << "NemboSeries and Brontle2 device SW not re-entrant\n";
        return;
    }

    // Replaces the value of 1000 before the first command goes out, and the constructor leaves it
    // in force for the later transfers.
    m_protocol.setTimeout(3000);
    unsigned char version[4] = {};
    if (m_protocol.command(CspProtocol::GET_DEVICEVERSION, nullptr, 0, 0, version, sizeof version)) {
        m_modelCode = version[0];
        // The first version byte selects the model. A code missing from the table leaves
        // m_modelName null, which the rest of the constructor takes as no instrument.
        for (const NemboModel &model : NEMBO_MODELS) {
            if (model.code == m_modelCode)
                m_modelName = model.name;
        }
        if (m_modelName == nullptr) {
            DebugTrace() << "Unknown device " << m_modelCode << "found on COM" << portNumber << "\n";
            // Cleared only after the message above has printed it, so the later model checks do
            // not work with an unknown code.
            m_modelCode = 0;
        }
    } else {
        DebugTrace() << "Can not find " << (plainCable ? "NemboSeries" : "Brontle2") << " device on COM"
                     << portNumber << "\n";
    }

    // Every result other than the Nembo 4 code, a failed identification included, selects the
    // plain DIVELOG_MAGIC and 0.
    const bool nembo4 = m_modelCode == NEMBO4_MODEL_CODE;
    diveLogSetModel(nembo4 ? DIVELOG_MAGIC_NEMBO4 : DIVELOG_MAGIC, nembo4 ? 1 : 0);
    // Only an identified device registers. A failed attempt leaves the place free, so another
    // device can be constructed even while this object still exists.
    s_this = m_modelName != nullptr ? this : nullptr;
    setStatus(m_modelName != nullptr ? StatusOk : StatusNoInstrument);
    // Can be installed whatever the outcome, because the hook itself returns false while s_this is
    // null.
    persSetReadHook(&NemboSeriesDevice::readMemoryHook);
}

NemboSeriesDevice::~NemboSeriesDevice()
{
    // A device that was turned away or not identified must not unregister the one in use.
    if (s_this == this)
        s_this = nullptr;
    DebugTrace() << "Csp error count: " << m_cspErrorCount << "\n";
}

// The size is a single byte, so one call reads at most 255 bytes; a failure is logged and also
// kept in the device's status.
bool NemboSeriesDevice::readMemory(std::uint16_t offset, std::uint8_t *target, std::uint8_t size)
{
    if (!VERIFY(m_protocol.readFrom(target, offset, size))) {
        setStatus(StatusCommunication);
        return false;
    }
    return true;
}

bool NemboSeriesDevice::readMemoryHook(std::uint16_t offset, std::uint8_t *target, std::uint8_t size)
{
    return s_this != nullptr && s_this->readMemory(offset, target, size);
}

bool NemboSeriesDevice::deviceInfo(DeviceInfo &info)
{
    unsigned char devInfo[4] = {};
    if (!VERIFY(m_protocol.command(Varvik::Communication::CspProtocol::GET_DEVICEVERSION, 0, 0, 0, devInfo,
                                   sizeof(devInfo)))) {
        setStatus(StatusCommunication);
        return false;
    }
    unsigned char serialNumber[4] = {};
    if (!VERIFY(m_protocol.readFrom((unsigned char *)&serialNumber, SERNO_ADDR, sizeof(serialNumber)))) {
        setStatus(StatusCommunication);
        return false;
    }
    // Filled only after both exchanges have succeeded, so a failed call leaves info as the caller
    // passed it.
    std::memcpy(info.version.data(), devInfo, 4);
    std::memcpy(info.serial.data(), serialNumber, 4); // memory order, low byte first
    return true;
}

bool NemboSeriesDevice::readPersonalInfo(PersonalInfo &personalInfo)
{
    char info[SZ_PERSONAL_INFO] = {};
    const bool retVal =
        m_protocol.readFrom((unsigned char *)info, Nembo9_PERS_PERSANAL_INFO_AT, SZ_PERSONAL_INFO);
    // Used only for its log line; the branch below handles the failure.
    VERIFY(retVal);
    if (retVal) {
        // The stored text may fill all 40 bytes without a terminator, and PersonalInfo is built
        // from a C string.
        info[SZ_PERSONAL_INFO - 1] = 0;
    } else {
        info[0] = 0;
        setStatus(StatusCommunication);
    }
    // Assigned in both cases: after a failed read the caller gets an empty text, not its previous
    // one.
    personalInfo = PersonalInfo(info);
    return retVal;
}

bool NemboSeriesDevice::writePersonalInfo(const PersonalInfo &personalInfo)
{
    // Always sends the full 40 bytes, so bytes() must provide at least that many, whatever the
    // length of the text.
    const bool retVal = VERIFY(m_protocol.writeTo(
        Nembo9_PERS_PERSANAL_INFO_AT, (const unsigned char *)personalInfo.bytes().data(), SZ_PERSONAL_INFO));
    if (!retVal)
        setStatus(StatusCommunication);
    return retVal;
}

// Model 18 keeps its free-dive totals in a second object: the record is only whole when both loaded.
bool NemboSeriesDevice::diveHistory(DiveHistory &result)
{
    std::uint8_t history[DIVE_HISTORY_SIZE] = {};
    std::uint8_t freeHistory[FREE_DIVE_HISTORY_SIZE] = {};
    bool loaded = VERIFY(persObjLoad(&history, &persDiveHistory, sizeof(history)) != 0);
    // Zeroed so that nothing a failed load may have left in the buffer is decoded as a value; the
    // fields then read 0.
    if (!loaded)
        std::memset(history, 0, sizeof history);
    // Other models skip the second load through the short circuit, and their free-dive fields come
    // out as 0 without counting as a failure.
    if (m_modelCode == NEMBO4_MODEL_CODE &&
        !VERIFY(persObjLoad(&freeHistory, &persFreeDiveHistory, sizeof(freeHistory)) != 0)) {
        std::memset(freeHistory, 0, sizeof freeHistory);
        loaded = false;
    }
    // The result is filled even when a load failed, so the return value must be checked. Depths
    // are stored in hundredths, 1234 giving 12.34, and a stored dive time of 90 becomes 5400.
    result.maxDepth = le16(history) * 0.01;
    result.diveTime = static_cast<std::int32_t>(le16(history + 2) * 60);
    result.diveCount = static_cast<std::int32_t>(le16(history + 4));
    result.freeMaxDepth = le16(freeHistory) * 0.01;
    result.freeDiveTime = static_cast<std::int32_t>(le32(freeHistory + 10));
    result.freeDiveCount = static_cast<std::int32_t>(le16(freeHistory + 14));
    if (!loaded)
        setStatus(StatusCommunication);
    return loaded;
}

bool NemboSeriesDevice::freeDiveHistory(FreeDiveHistory &result)
{
    // Decided from the model code alone, without any exchange with the instrument.
    if (m_modelCode != NEMBO4_MODEL_CODE) {
        setStatus(StatusNotSupported);
        return false;
    }
    std::uint8_t freeHistory[FREE_DIVE_HISTORY_SIZE] = {};
    if (!VERIFY(persObjLoad(&freeHistory, &persFreeDiveHistory, sizeof(freeHistory)) != 0)) {
        setStatus(StatusCommunication);
        return false;
    }
    // The 16 bytes split into depth at 0, time at 2, depth at 5, time at 7, total at 10 and count
    // at 14. Unlike in diveHistory, a failed load returns before this point and leaves result
    // untouched.
    result.deepestDepth = le16(freeHistory) * 0.01;
    result.deepestTime = hms(freeHistory + 2);
    result.longestDepth = le16(freeHistory + 5) * 0.01;
    result.longestTime = hms(freeHistory + 7);
    result.totalTime = static_cast<std::int32_t>(le32(freeHistory + 10));
    result.diveCount = static_cast<std::int32_t>(le16(freeHistory + 14));
    return true;
}

// The instrument changes its records behind the image, so the whole image is read again afterwards.
bool NemboSeriesDevice::resetCommand(unsigned char code, const unsigned char *payload,
                                     std::size_t payloadLength, std::size_t replyLength)
{
    // Room for four bytes, so replyLength must not exceed 4. The content of the reply is not
    // looked at; only the success of the command counts.
    unsigned char reply[4];
    const bool retVal =
        m_protocol.command(code, payload, payloadLength, 0, replyLength ? reply : nullptr, replyLength);
    if (!VERIFY(retVal)) {
        setStatus(StatusCommunication);
        return false;
    }
    m_protocol.invalidate();
    return true;
}

bool NemboSeriesDevice::resetMaxDepth()
{
    return resetCommand(CspProtocol::RESET_MAX_DEPTH, nullptr, 0, 0);
}

bool NemboSeriesDevice::resetFreeDiveHistory(int bits)
{
    // Only the low eight bits of the argument are sent: 0x103 goes out as 3, followed by three
    // zero bytes.
    const unsigned char payload[4] = {static_cast<unsigned char>(bits), 0, 0, 0};
    return resetCommand(CspProtocol::RESET_FREEDIVE_HISTORY, payload, sizeof payload, 4);
}

bool NemboSeriesDevice::sleep()
{
    // A failure is logged and returned, but the device's status keeps its value.
    return VERIFY(m_protocol.command(CspProtocol::ENTER_SLEEP, nullptr, 0, 0, nullptr, 0));
}

} // namespace Varvik
