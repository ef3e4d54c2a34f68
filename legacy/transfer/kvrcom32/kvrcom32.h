// kvrcom32: the serial-port library the transfer library talks through, one operation per call, on the
// POSIX serial port. A port is the 0-based number the transfer library is given: port p is COM p+1 of the
// device library's COM number table, and its modem lines go through the line control assigned there.
// Results are 16-bit; 0 is success. Every call runs on the thread that owns the calling window.
#pragma once

#include <cstdint>
#include <termios.h>

namespace legacy
{
class RunWindow;
}

namespace kvrcom32
{

using WindowHandle = legacy::RunWindow *;

// Failure codes of SetPortEx. The logbook program shows each as its own text (15000 plus the code).
enum SetPortCode : std::int16_t {
    NoUart = 1,        // no serial device at this port number
    UnknownError = 2,  //
    NoMemory = 3,      //
    InvalidPort = 4,   // the number is outside the table
    CannotOpen = 5,    // the device exists but cannot be opened
    AlreadyInUse = 6,  // another program, or this library, holds the port
    OtherCommError = 7 // the device refused to be set up as a serial line
};

// Failure codes of InitPort; the transfer library adds 7 to them.
enum InitPortCode : std::int16_t {
    NotOpen = 1,     // the port was not opened with SetPortEx
    BadParameter = 2 // a baud rate, parity, data-bit or stop-bit value that the line cannot take
};

// Parity codes of InitPort, in the order of the Windows line settings: 1 is odd parity (the 2,400-baud
// families).
enum Parity : std::int16_t { NoParity = 0, OddParity = 1, EvenParity = 2, MarkParity = 3, SpaceParity = 4 };

// ComGetc's value when no byte is waiting, and for a port that is not open.
constexpr std::int16_t NoByte = -10;
constexpr std::int16_t PortNotOpen = -1;

std::int16_t SetPortEx(std::int16_t port, WindowHandle window, std::int16_t receiveSize,
                       std::int16_t transmitSize, std::int16_t, std::int16_t, std::int16_t);
std::int16_t InitPort(std::int16_t port, std::int32_t baudRate, std::int16_t parity, std::int16_t dataBits,
                      std::int16_t stopBits);
std::int16_t ClrBuf(std::int16_t port);
std::int16_t ClrRecvBuf(std::int16_t port);
std::int16_t ClrTransBuf(std::int16_t port);
std::int16_t ComPutc(std::int16_t port, std::uint8_t byte);
std::int16_t TxUsed(std::int16_t port);    // bytes still to be sent
std::int16_t RecvCount(std::int16_t port); // received bytes waiting
std::int16_t Rxempty(std::int16_t port);   // 0 when received bytes are waiting
std::int16_t ComGetc(std::int16_t port);   // the next byte 0..255, NoByte, or PortNotOpen
std::int16_t Rts(std::int16_t port, std::int16_t on);
std::int16_t Dtr(std::int16_t port, std::int16_t on);
// Waits `ticks` ticks of 55 ms. With a window the window's loop goes on meanwhile; without, the thread
// blocks.
std::int16_t ComDelay(WindowHandle window, std::int16_t ticks);
std::int16_t ResetPort(std::int16_t port, WindowHandle window);

// The termios line that InitPort asks for: raw bytes, the receiver on, no modem-line flow control. False
// for a value the line cannot take. A pseudo-terminal holds only 8 data bits without parity, so InitPort
// asks it for that instead.
bool lineSettings(termios &settings, std::int32_t baudRate, std::int16_t parity, std::int16_t dataBits,
                  std::int16_t stopBits);

} // namespace kvrcom32
