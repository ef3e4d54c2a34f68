// A byte channel whose far end is a script from the fuzzer: every write the host makes is answered with
// the script's next reply, so replies can be short, long, stray, late, broken or missing, as a real line
// gives them. RecordingPeer writes such a script from an instrument emulator's answers, for the seeds.
#pragma once

#include "FuzzInput.h"

#include "Common/Include/Communication/IChannel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qzfuzz
{

// A reply in the script: two bytes of length (most significant first) and that many bytes. The length
// FAILED_WRITE makes the write fail instead. A script that has run out leaves the peer silent.
constexpr std::uint16_t FAILED_WRITE = 0xFFFF;

class ReplyBuffer
{
public:
    void append(std::span<const std::uint8_t> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }

    // Whatever has arrived, up to count bytes; nothing more arrives while the host waits.
    std::size_t read(unsigned char *destination, std::size_t count)
    {
        const std::size_t n = std::min(count, m_bytes.size() - m_at);
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), n, destination);
        m_at += n;
        if (m_at == m_bytes.size()) {
            m_bytes.clear();
            m_at = 0;
        }
        return n;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

class ScriptedPeer : public Varvik::Communication::IChannel
{
public:
    explicit ScriptedPeer(FuzzInput &script) : m_script(script) {}

    bool write(const unsigned char *, std::size_t) override
    {
        if (m_script.empty())
            return true;
        const std::uint16_t length = m_script.word();
        if (length == FAILED_WRITE)
            return false;
        m_replies.append(m_script.take(length));
        return true;
    }

    std::size_t read(unsigned char *destination, std::size_t count, unsigned) override
    {
        return m_replies.read(destination, count);
    }

    bool isReady(const unsigned char *, std::size_t) override { return true; }

private:
    FuzzInput &m_script;
    ReplyBuffer m_replies;
};

// Emulator: an instrument emulator's frame engine (receive, takeOutput).
template <class Emulator> class RecordingPeer : public Varvik::Communication::IChannel
{
public:
    RecordingPeer(Emulator &emulator, FuzzOutput &script) : m_emulator(emulator), m_script(script) {}

    bool write(const unsigned char *bytes, std::size_t count) override
    {
        m_emulator.receive(bytes, count);
        const std::vector<std::uint8_t> reply = m_emulator.takeOutput();
        m_script.word(static_cast<std::uint16_t>(reply.size()));
        m_script.bytes(reply);
        m_replies.append(reply);
        return true;
    }

    std::size_t read(unsigned char *destination, std::size_t count, unsigned) override
    {
        return m_replies.read(destination, count);
    }

    bool isReady(const unsigned char *, std::size_t) override { return true; }

private:
    Emulator &m_emulator;
    FuzzOutput &m_script;
    ReplyBuffer m_replies;
};

} // namespace qzfuzz
