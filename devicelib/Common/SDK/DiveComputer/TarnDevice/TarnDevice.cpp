// The older family's device: identification, the small fixed memory areas (identity, personal text,
// histories) and the dive list kept from one read of every profile (TarnProfiles.cpp).
#include "TarnDevice.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"

#include <cstring>

namespace Varvik
{

using namespace TarnMemory;

namespace
{

// Joins two bytes with the high one first: 0x01, 0x2C gives 300. The operands are promoted to int
// before the shift, so the high byte is not lost.
std::uint16_t word(const unsigned char *bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace

// Sets m_modelName only when the code read from memory matches a row of TARN_MODELS. As isOpen()
// tests that pointer, each failing path here leaves the device not open, with a status that tells
// why.
TarnDevice::TarnDevice(int portNumber, bool) : m_port(portNumber), m_protocol(&m_port)
{
    if (!VERIFY(m_port.isOpen())) {
        setStatus(StatusPortNotOpened);
        return;
    }
    unsigned char code = 0;
    if (!m_protocol.readFrom(&code, MODEL_CODE_AT, 1)) {
        setStatus(StatusNoInstrument);
        DebugTrace() << "Can not find device on COM" << portNumber << "\n";
        return;
    }
    for (const TarnModel &model : TARN_MODELS) {
        if (model.code == code) {
            m_modelName = model.name;
            m_modelCode = code;
            return;
        }
    }
    DebugTrace() << "Unknown device: " << unsigned(code) << "\n";
    m_modelCode = 0;
    setStatus(StatusNoInstrument);
}

TarnDevice::~TarnDevice() = default;

bool TarnDevice::diveTime(DiveTime &time, int index)
{
    // The list is empty until readHeaders() has filled it, so the size passed here is 0 before
    // that.
    if (!checkDiveIndex(index, static_cast<int>(m_profiles.size())))
        return false;
    time = m_profiles[index]->startTime;
    return true;
}

bool TarnDevice::diveInfo(DiveInfo &info, int index)
{
    if (!checkDiveIndex(index, static_cast<int>(m_profiles.size())))
        return false;
    // Assigns only the DiveTime part of info; apart from the series number set next, its other
    // fields keep what the caller had in them.
    static_cast<DiveTime &>(info) = m_profiles[index]->startTime;
    info.seriesDiveNumber = m_profiles[index]->seriesDiveNumber;
    return true;
}

// The device keeps ownership: the pointer comes from a shared_ptr in m_profiles and is not to be
// deleted. A later profile read clears that list first.
DiveProfile *TarnDevice::profile(int index)
{
    if (!checkDiveIndex(index, static_cast<int>(m_profiles.size())))
        return nullptr;
    return m_profiles[index].get();
}

bool TarnDevice::deviceInfo(DeviceInfo &info)
{
    unsigned char buf[DEV_INFO_LEN];
    if (!VERIFY(m_protocol.readFrom(buf, DEV_INFO_AT, DEV_INFO_LEN))) {
        setStatus(StatusCommunication);
        return false;
    }
    // This area starts at the same address as the model code, 36, so the first version number is
    // the model code itself.
    info.version = {buf[0], buf[1], 0, 0};
    info.serial = {buf[2], buf[3], buf[4], buf[5]};
    return true;
}

bool TarnDevice::readPersonalInfo(PersonalInfo &info)
{
    // One byte more than the area, and zeroed, so the text is terminated even when all 30 bytes
    // read are characters.
    char buf[PERS_DATA_LEN + 1] = {};
    if (!VERIFY(m_protocol.readFrom(reinterpret_cast<unsigned char *>(buf), PERS_DATA_AT, PERS_DATA_LEN))) {
        setStatus(StatusCommunication);
        return false;
    }
    info = PersonalInfo(buf); // all 30 bytes when the instrument stored no zero
    return true;
}

bool TarnDevice::writePersonalInfo(const PersonalInfo &info)
{
    // The instrument keeps 30 bytes: at most 29 characters and a zero, zeros after it.
    unsigned char buf[PERS_DATA_LEN] = {};
    // A text of 40 characters is cut to 29; the last byte then stays zero from the initialisation.
    std::memcpy(buf, info.c_str(), std::min(std::strlen(info.c_str()), std::size_t(PERS_DATA_LEN - 1)));
    if (!VERIFY(m_protocol.writeTo(PERS_DATA_AT, buf, PERS_DATA_LEN))) {
        setStatus(StatusCommunication);
        return false;
    }
    return true;
}

bool TarnDevice::diveHistory(DiveHistory &history)
{
    unsigned char dives[HISTORY_LEN];
    unsigned char freeHistory[FREE_HISTORY_LEN];
    if (!VERIFY(m_protocol.readFrom(dives, HISTORY_AT, HISTORY_LEN)) ||
        !VERIFY(m_protocol.readFrom(freeHistory, FREE_HISTORY_AT, FREE_HISTORY_LEN))) {
        setStatus(StatusCommunication);
        return false;
    }
    // The word counts 128ths of a foot: 6400 / 128 is 50 feet, times 0.3048 gives 15.24 metres.
    // The times are minutes, stored here as seconds.
    history.maxDepth = word(dives) * 0.3048 / 128;
    history.diveTime = word(dives + 2) * 60;
    history.diveCount = word(dives + 4);
    history.freeMaxDepth = word(freeHistory) * 0.3048 / 128;
    history.freeDiveTime = word(freeHistory + 2) * 60;
    // The free-dive area is four bytes, used up by depth and time, so there is no count to take
    // from it.
    history.freeDiveCount = 0;
    return true;
}

// Both maximum depths are 16-bit words: clearing only their low bytes would leave the high byte standing
// and still report success.
bool TarnDevice::resetMaxDepth()
{
    const unsigned char zero[2] = {0, 0};
    // The second write runs only after the first succeeded. When the second fails the result is
    // false, although the first depth is already cleared.
    return VERIFY(m_protocol.writeTo(HISTORY_AT, zero, sizeof(zero))
                      ? m_protocol.writeTo(FREE_HISTORY_AT, zero, sizeof(zero))
                      : false);
}

bool TarnDevice::sleep()
{
    return VERIFY(m_protocol.sleep());
}

} // namespace Varvik
