// Frame engine of the emulated instrument: parses request frames, answers reads, writes, the version
// request, sleep and the reset commands, and applies the fault knobs to the replies.
#include "NemboEmulator.h"

#include "NemboRingBuilder.h"

#include <algorithm>

namespace NemboTest
{

// The result sets both the initial echo behaviour and, through persChecksum, the start value of
// stored checksums, so changing this list of codes changes both.
Cable cableOf(std::uint8_t modelCode)
{
    return modelCode == 14 || modelCode == 15 || modelCode == 18 ? Cable::Plain : Cable::RtsSwitched;
}

std::vector<std::uint8_t> cspFrame(std::uint8_t code, const std::vector<std::uint8_t> &data)
{
    std::vector<std::uint8_t> frame{code, static_cast<std::uint8_t>(data.size() >> 8),
                                    static_cast<std::uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    // The sum covers the code and the length bytes as well as the data. Code 0x0F without data
    // gives 0F 00 00 0F.
    std::uint8_t sum = 0;
    for (std::uint8_t b : frame)
        sum ^= b;
    frame.push_back(sum);
    return frame;
}

// The memory takes the larger of the two sizes, so an image longer than memorySize is kept whole.
NemboEmulator::NemboEmulator(std::uint8_t modelCode, const std::vector<std::uint8_t> &image,
                             std::size_t memorySize)
    : m_model(modelCode),
      m_memory(std::max(memorySize, image.size()), 0xFF), m_version{modelCode, 0x01, 0x02, 0x03},
      m_cable(cableOf(modelCode))
{
    std::copy(image.begin(), image.end(), m_memory.begin());
}

// Replaces an earlier fault plan. handleFrame spends the counts, and only on requests that answer
// accepts. With transactions 2 and after 1, the first reply is good, the next two are faulty and
// the fourth is good again.
void NemboEmulator::setFault(Fault fault, unsigned transactions, unsigned after)
{
    std::lock_guard lock(m_mutex);
    m_fault = fault;
    m_faultsLeft = fault == Fault::None ? 0 : transactions;
    m_goodBeforeFault = after;
}

void NemboEmulator::refuse(std::uint8_t command)
{
    std::lock_guard lock(m_mutex);
    m_refused.push_back(command);
}

void NemboEmulator::replyWith(const std::vector<std::uint8_t> &bytes)
{
    std::lock_guard lock(m_mutex);
    m_scripted = bytes;
    // A flag of its own, because an empty script is valid too: it uses up one transaction without
    // sending a byte. A second script set before that transaction replaces the first.
    m_haveScripted = true;
}

void NemboEmulator::setCable(Cable cable)
{
    std::lock_guard lock(m_mutex);
    m_cable = cable;
}

Cable NemboEmulator::cable() const
{
    std::lock_guard lock(m_mutex);
    return m_cable;
}

bool NemboEmulator::hungUp() const
{
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

void NemboEmulator::setVersion(const std::array<std::uint8_t, 4> &version)
{
    std::lock_guard lock(m_mutex);
    m_version = version;
}

Counters NemboEmulator::counters() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}

std::vector<Request> NemboEmulator::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void NemboEmulator::resetCounters()
{
    std::lock_guard lock(m_mutex);
    m_counters = {};
    m_requests.clear();
}

// Address plus count must stay within the memory size fixed by the constructor.
std::vector<std::uint8_t> NemboEmulator::memory(std::uint32_t address, std::size_t count) const
{
    std::lock_guard lock(m_mutex);
    return {m_memory.begin() + address, m_memory.begin() + address + count};
}

void NemboEmulator::poke(std::uint32_t address, const std::vector<std::uint8_t> &bytes)
{
    std::lock_guard lock(m_mutex);
    std::copy(bytes.begin(), bytes.end(), m_memory.begin() + address);
}

std::vector<std::uint8_t> NemboEmulator::lastRawFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_rawFrame;
}

// The caller must already hold m_mutex. It is not recursive, so locking it again here would
// deadlock.
void NemboEmulator::emit(const std::vector<std::uint8_t> &bytes)
{
    m_output.insert(m_output.end(), bytes.begin(), bytes.end());
    m_counters.replyBytes += bytes.size();
}

void NemboEmulator::sendRaw(const std::vector<std::uint8_t> &data)
{
    std::lock_guard lock(m_mutex);
    emit(cspFrame(0xF3, data));
}

void NemboEmulator::sendUnsolicited(const std::vector<std::uint8_t> &bytes)
{
    std::lock_guard lock(m_mutex);
    emit(bytes);
}

std::vector<std::uint8_t> NemboEmulator::takeOutput()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint8_t> out;
    // The swap leaves m_output empty, so each byte is handed out once.
    out.swap(m_output);
    return out;
}

// Does not feed the engine: the same bytes must also go to receive. Calling this first puts the
// echo ahead of the reply, as on the wire.
std::vector<std::uint8_t> NemboEmulator::echoOf(const std::uint8_t *bytes, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    if (m_cable != Cable::Plain || m_hungUp)
        return {};
    m_counters.echoBytes += count;
    return {bytes, bytes + count};
}

// Frames may arrive in pieces or several at once. An incomplete tail stays in m_input until a
// later call completes it.
void NemboEmulator::receive(const std::uint8_t *bytes, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    if (m_hungUp)
        return;
    m_counters.requestBytes += count;
    m_input.insert(m_input.end(), bytes, bytes + count);
    while (m_input.size() >= 3) {
        const std::size_t length = std::size_t(m_input[1]) << 8 | m_input[2];
        // Only the length is tested when looking for a frame start: 01 FC (508) is accepted, 01 FD
        // (509) costs one byte.
        if (length > 508) {
            // Not the start of a frame: drop a byte and look again.
            m_input.erase(m_input.begin());
            continue;
        }
        // The 4 extra bytes are the code, two length bytes and the checksum, so a request with 3
        // data bytes takes 7.
        if (m_input.size() < length + 4)
            break;
        std::vector<std::uint8_t> frame(m_input.begin(), m_input.begin() + static_cast<long>(length) + 4);
        m_input.erase(m_input.begin(), m_input.begin() + static_cast<long>(length) + 4);
        handleFrame(frame);
    }
}

// The order of the checks matters: checksum, raw frame, logging, script, refusal, answer, fault.
// Each early return decides what is counted and which fault counts are used up. Runs with m_mutex
// held by receive.
void NemboEmulator::handleFrame(const std::vector<std::uint8_t> &frame)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < frame.size(); ++i)
        sum ^= frame[i];
    if (sum != frame.back())
        return; // a garbled request gets no answer
    const std::vector<std::uint8_t> payload(frame.begin() + 3, frame.end() - 1);
    // Raw frames are kept for lastRawFrame and are neither logged as requests nor counted as
    // transactions.
    if (frame[0] == 0xF3) {
        m_rawFrame = payload;
        return;
    }

    Request request{frame[0], 0, 0, payload};
    // Reads n bytes, most significant first, so 01 90 gives 400. It stops at the end of a short
    // payload instead of reading past it; answer then turns the request down by its size.
    const auto be = [&](std::size_t from, std::size_t n) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n && from + i < payload.size(); ++i)
            v = v << 8 | payload[from + i];
        return v;
    };
    // The wide commands carry a 4-byte address, the others 2 bytes. One count byte follows in both
    // forms, so a request covers at most 255 bytes.
    const bool wide = request.command == 0x15 || request.command == 0x16;
    if (request.command == 0x05 || request.command == 0x06 || wide) {
        request.address = be(0, wide ? 4 : 2);
        request.count = be(wide ? 4 : 2, 1);
    }
    // Logged before the script, refusal and answer steps, so requests that get no reply show up in
    // requests() as well.
    ++m_counters.transactions;
    m_requests.push_back(request);

    // The script goes out as it is, with no frame or checksum added, and takes precedence over
    // refusals and faults. The request itself is not carried out.
    if (m_haveScripted) {
        m_haveScripted = false;
        emit(m_scripted);
        return;
    }
    if (std::find(m_refused.begin(), m_refused.end(), request.command) != m_refused.end())
        return;
    std::vector<std::uint8_t> data;
    // The request is carried out before a fault is picked, so a write or reset changes the memory
    // even when its reply is then lost or damaged. A request turned down here uses up no fault.
    if (!answer(request, data))
        return;

    Fault fault = Fault::None;
    if (m_goodBeforeFault > 0) {
        --m_goodBeforeFault;
    } else if (m_faultsLeft > 0) {
        fault = m_fault;
        --m_faultsLeft;
    }
    std::vector<std::uint8_t> reply = cspFrame(request.command, data);
    switch (fault) {
    case Fault::None:
        break;
    case Fault::Silence:
        return;
    case Fault::HangUp:
        m_hungUp = true;
        return;
    case Fault::WrongChecksum:
        reply.back() ^= 0x01;
        break;
    case Fault::WrongCommand:
        // The frame is rebuilt so that its checksum fits the changed code, 0x85 for 0x05. The host
        // can tell it only by the code.
        reply = cspFrame(static_cast<std::uint8_t>(request.command ^ 0x80), data);
        break;
    case Fault::OverLongLength:
        reply = {request.command, 0x01, 0xFC};
        reply.resize(3 + 509, 0x00);
        break;
    case Fault::StrayBytes:
        reply.insert(reply.begin(), {0x55, 0xAA, 0x00});
        break;
    case Fault::Late: {
        // The reply to this request leaves after the next request has come in.
        std::vector<std::uint8_t> held;
        // With consecutive late faults, each request releases the reply to the one before it, and
        // the first releases nothing.
        held.swap(m_heldReply);
        m_heldReply = reply;
        emit(held);
        return;
    }
    }
    // After the last late fault, the held reply goes out ahead of the current one: if only request
    // A was late, request B brings A's reply and then its own.
    std::vector<std::uint8_t> held;
    held.swap(m_heldReply);
    emit(held);
    emit(reply);
}

// Fills data with the reply's data bytes and returns true when a reply is due; false means
// silence.
bool NemboEmulator::answer(const Request &request, std::vector<std::uint8_t> &data)
{
    const std::vector<std::uint8_t> &payload = request.payload;
    switch (request.command) {
    case 0x05:
    case 0x15: {
        const std::size_t echo = request.command == 0x15 ? 5 : 3;
        if (payload.size() != echo || request.address + request.count > m_memory.size())
            return false;
        // The reply repeats the address and count ahead of the memory bytes: a request 01 90 04
        // gets 3 + 4 = 7 data bytes.
        data.assign(payload.begin(), payload.end());
        data.insert(data.end(), m_memory.begin() + request.address,
                    m_memory.begin() + request.address + request.count);
        return true;
    }
    case 0x06:
    case 0x16: {
        const std::size_t echo = request.command == 0x16 ? 5 : 3;
        if (payload.size() != echo + request.count || request.address + request.count > m_memory.size())
            return false;
        std::copy(payload.begin() + static_cast<long>(echo), payload.end(),
                  m_memory.begin() + request.address);
        // A write is confirmed by its address and count alone, without the written bytes.
        data.assign(payload.begin(), payload.begin() + static_cast<long>(echo));
        return true;
    }
    case 0x0F:
        data.assign(m_version.begin(), m_version.end());
        return payload.empty();
    // Confirmed with an empty frame; no emulator state changes.
    case 0x0B:
        return payload.empty();
    case 0x20:
        resetDiveHistoryItems(0x20, 0);
        return payload.empty();
    case 0x40:
        if (payload.size() != 4)
            return false;
        // The first of the four payload bytes is the item mask. The payload is echoed for each
        // model, also where the reset leaves the memory unchanged.
        resetDiveHistoryItems(0x40, payload[0]);
        data = payload;
        return true;
    default:
        return false; // unknown commands get no answer
    }
}

void NemboEmulator::resetDiveHistoryItems(std::uint8_t command, std::uint8_t mask)
{
    // The checksum byte sits right behind the object and must be renewed after a change. It
    // follows the model's own cable, not m_cable, so setCable alters the echo but not stored
    // checksums.
    const auto reseal = [&](std::size_t address, std::size_t size) {
        m_memory[address + size] = persChecksum(cableOf(m_model), &m_memory[address], size);
    };
    if (command == 0x20) {
        // Clears the 16-bit maximum depth that NemboRingBuilder::diveHistory puts first; total
        // minutes and dive count stay.
        m_memory[DIVE_HISTORY_ADDR] = m_memory[DIVE_HISTORY_ADDR + 1] = 0;
        reseal(DIVE_HISTORY_ADDR, 6);
        return;
    }
    if (m_model != 18)
        return;
    // The emulator's choice of items per mask bit: deepest free dive, longest free dive, total time, count.
    static constexpr std::array<std::pair<std::size_t, std::size_t>, 4> items{
        {{0, 5}, {5, 5}, {10, 4}, {14, 2}}};
    // Mask 0x05 clears bytes 0 to 4 and 10 to 13 of the object. Bits above the fourth have no
    // effect.
    for (std::size_t bit = 0; bit < items.size(); ++bit)
        if (mask & (1u << bit))
            std::fill_n(m_memory.begin() + static_cast<long>(FREEDIVE_HISTORY_ADDR + items[bit].first),
                        items[bit].second, 0);
    reseal(FREEDIVE_HISTORY_ADDR, 16);
}

} // namespace NemboTest
