// A pseudo-terminal pair that stands in for a cable and an instrument: the port side (the slave) is put
// in the COM number table at a chosen number, and a peer thread on the other side (the master) reads
// what the port sends and answers as a test or an instrument emulator scripts it.
//
//   ptylink::PtyLink link(7);              // COM7 is now this pseudo-terminal
//   link.setEcho(true);                    // a single-wire cable: every byte comes straight back
//   link.setHandler([](ptylink::PtyLink &peer, const ptylink::Bytes &chunk) {
//       peer.sendAfter(std::chrono::milliseconds(20), reply(chunk));   // answer after a delay
//   });
//   ... open COM7 with CommPort, talk ...
//   link.hangUp();                         // the adapter is pulled
//
// Both sides are raw (no echo, no line editing, no character translation). A pseudo-terminal has no
// modem lines: the port's RTS and DTR switches land in `lines()`, a recorder with time stamps.
#pragma once

#include "LineRecorder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

namespace ptylink
{

using Bytes = std::vector<std::uint8_t>;

class PtyLink
{
public:
    // What the peer does with each chunk it reads from the line. It runs on the peer thread, after the
    // echo (when on) went out; it answers through send() and sendAfter(). An empty handler stays silent.
    using Handler = std::function<void(PtyLink &link, const Bytes &chunk)>;

    struct Byte {
        std::uint8_t value;
        Clock::time_point at; // when the peer read it
    };

    // Opens the pair, starts the peer thread and puts the port side at COM`portNumber` with the line
    // recorder. Throws std::runtime_error when no pseudo-terminal can be had.
    explicit PtyLink(int portNumber);
    // Stops the peer, closes both sides and takes the number out of the table again.
    ~PtyLink();

    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;

    int portNumber() const { return m_portNumber; }
    const std::string &devicePath() const { return m_slavePath; } // the node the port opens
    LineRecorder &lines() { return m_lines; }
    // The name the port list shows for the port ("USB Serial Port", "Bluetooth Link" ...); the default is
    // the table's plain name with the device path.
    void setFriendlyName(const std::string &name);
    // The port side's termios as the port left it. A pseudo-terminal keeps the speed and the stop bits it
    // is given and holds 8 data bits only; of the parity it drops PARENB but keeps PARODD and CMSPAR.
    termios lineSettings() const;

    // Scripting; any thread, also from inside the handler.
    void setEcho(bool on);
    void setHandler(Handler handler);
    void send(const Bytes &bytes); // at once: stray bytes, or an answer
    void sendAfter(std::chrono::milliseconds delay, const Bytes &bytes);
    void hangUp();                       // closes the peer side now; the port sees its device gone
    void hangUpAfter(std::size_t count); // hangs up once `count` bytes in all have been read

    // Observing.
    Bytes received() const;
    std::vector<Byte> receivedWithTimes() const;
    // Waits until at least `count` bytes in all have been read; false when the time ran out first.
    bool waitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearReceived();
    bool isHungUp() const;

private:
    struct Scheduled {
        Clock::time_point due;
        Bytes bytes;
    };

    void run();
    void wake();
    void writeAll(const Bytes &bytes);
    void closeMaster();

    int m_portNumber;
    int m_master = -1;
    int m_slave = -1; // held so that the master never sees the line without an opener
    int m_wake = -1;
    std::string m_slavePath;
    LineRecorder m_lines;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::mutex m_writeMutex; // one writer on the master at a time; also guards its closing
    bool m_echo = false;
    Handler m_handler;
    std::vector<Scheduled> m_scheduled;
    std::vector<Byte> m_received;
    std::size_t m_readTotal = 0;
    std::size_t m_hangUpAfter = 0; // 0: no hang-up scheduled
    bool m_hangUpNow = false;
    bool m_hungUp = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace ptylink
