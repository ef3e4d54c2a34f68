// The serial port on a POSIX tty: a non-blocking descriptor opened for exclusive use, termios for the
// line settings, the reader thread filling the receive queue and the event thread for line events.
#pragma once

#include "Common/Include/Communication/Serial/CommPortAbs.h"
#include "Common/Include/Communication/Serial/PosixCommThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <termios.h>

#include "Common/OS/Mutex.h"
#include "Common/OS/Queue.h"
#include "Common/OS/WaitableTimer.h"

namespace Varvik
{
namespace Communication
{

class ILineControl;

class PosixCommPort : public CommPortAbs, public SwToolkit::IObserver<std::uint32_t>, public ErrorObserverIf
{
public:
    // The wait for each echoed byte of a half-duplex write.
    static constexpr unsigned s_halfDuplexTimeout = 1000;

    PosixCommPort();
    ~PosixCommPort() override;

    bool write(const unsigned char *data, std::size_t length) override;
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override;
    bool isReady(const unsigned char *data, std::size_t length) override;
    bool open(const char *fileName) override;
    bool probe(const char *fileName) override;
    bool close() override;
    std::size_t bytesAvailable() override;
    void purge() override;
    bool setRts(bool on) override;
    bool setDtr(bool on) override;
    bool cts() override;
    bool dsr() override;
    bool doConfigurate() override;
    bool doSetHandshaking() override;
    bool buildFileName(char *name, std::size_t nameSize, int portNumber) override;
    void update(std::uint32_t mask) override;
    void onError(int systemError) override;

private:
    void closeIfGone();
    bool loadSettings(termios &settings);
    bool storeSettings(const termios &settings);
    bool plainWrite(const unsigned char *data, std::size_t length);
    bool halfDuplexWrite(const unsigned char *data, std::size_t length);
    bool checkEcho(const unsigned char *data, std::size_t length);
    bool applyLine(bool rts, bool on);
    bool switchLine(bool rts, bool on);
    bool modemBit(int bit);
    void stopThreads();

    // Filled by the reader thread, read by the caller's thread; the queue has its own lock.
    Os::Queue<unsigned char> m_queue{1024};
    // Lock order: m_openWriteLock, then m_ioLock, then m_lineLock, and m_settingsLock (the base's) last.
    Os::TMutex m_openWriteLock; // open, close and write
    Os::TMutex m_ioLock;        // open, close, read, purge, bytesAvailable and the half-duplex write
    Os::TMutex m_lineLock;      // innermost: a line's stored level and its switch stay together
    // Set by open and cleared by close, both under m_openWriteLock and m_ioLock; the worker threads got
    // their own copies of the descriptors and stop before close changes them.
    int m_fd = -1;
    bool m_pseudoTerminal = false;
    ILineControl *m_lines;
    std::unique_ptr<EventThread> m_pEventThread;
    int m_eventWake = -1;
    std::unique_ptr<ReaderThread> m_pReaderThread;
    int m_readerWake = -1;
    // Touched by the caller's thread and the worker threads alike.
    std::atomic<int> m_lastSystemError{0};
    std::atomic<int> m_lastBytePending{0};
    std::atomic<int> m_txPending{0};
    Os::TWaitableTimer m_txEmptyTimer; // event thread only
    // Under m_lineLock: switched by the caller's thread and by the event thread (RTS after a
    // half-duplex write).
    bool m_rts = false;
    bool m_dtr = true;
};

} // namespace Communication
} // namespace Varvik
