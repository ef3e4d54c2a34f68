// The transfer classes of the older instrument families: one base with the block's copies, the line, the
// three byte queues and the exchange's counters, and one class per kind of exchange (echo handshake,
// command packets with XOR, memory image with a sum, and the image family's settings variant). The
// transfer window drives them: OnPortOpen once the port is open, Start on the start button, Poll on every
// timer event.
#pragma once

#include "FixedText.h"
#include "RecordQueue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvrtrn32
{

class TransferWindow;

// Results of Poll, of the transfer window and of the calls.
enum TransferResult : std::int32_t {
    Running = 0,
    Complete = 100,
    TimedOut = 99,
    ChecksumError = 101,
    Cancelled = 102,
    NothingToDo = 103,
    WrongInstrument = 104,
    InitPortOffset = 7,  // added to an InitPort code
    ImageFileError = 900 // plus a file error number
};

// The ACTION bits of a settings write.
enum ActionBit : std::uint8_t {
    ReadMemory = 0x01,
    WritePersonalText = 0x02,
    ClearMaxDepth = 0x04,
    WriteSampleRate = 0x08,
    Clear5C = 0x10,
    Clear5E = 0x20
};

class DCTransfer
{
public:
    virtual ~DCTransfer() = default;

    // Copies of the block.
    std::int32_t LASTERRORCODE = 0;
    legacy::FixedText<256> PROFILENAME;
    legacy::FixedText<41> HELPCONTEXTSTRING;
    legacy::FixedText<41> HELPFILENAME;
    legacy::FixedText<256> TITLE, LINE1, LINE2, LINE3;
    legacy::FixedText<13> DCICONFILENAME;
    legacy::FixedText<41> STARTBUTTONTEXT, CANCELBUTTONTEXT;
    legacy::FixedText<21> PCTMESSAGETEXT, PROGRESSTEXT;
    std::int16_t WINX = 0, WINY = 0;
    std::int32_t FONTSIZE = 0, FONTSTYLE = 0, FONTCHARSET = 0;
    legacy::FixedText<41> FONTNAME;
    std::int32_t ICONNUMBER = 0;

    // The line.
    std::int16_t COMPORTNUMBER = 0;
    std::int32_t COMTIMEDELAY = 0;
    std::int32_t COMBAUDRATE = 0;
    std::int16_t COMPARITY = 0, COMDATABITS = 8, COMSTOPBITS = 1;
    std::int16_t COMRXBUFFER = 0; // never set

    // The memory image as it is collected, the receive buffer, and the outgoing command packets.
    legacy::ByteQueue PROFILEQ, TEMPQ, MESSAGEQ;

    std::int32_t RXMESSAGESIZE = 0; // length of the awaited reply; 255 = not yet known
    std::int32_t DCMEMORYSIZE = 0;  // expected total
    std::int32_t PERCENTSIZE = 0;   // the 100 % mark of the progress bar
    std::int32_t DCBYTESREAD = 0;
    std::int32_t DONETIME = 0; // deadline on the run time's clock

    std::uint8_t TRANSFERACTION = ReadMemory; // ACTION bits for a settings write
    legacy::FixedText<30> DCPERSONALDATA;
    std::uint8_t DCSAMPLERATE = 0;
    std::uint8_t DEVICEMODELCHECKED = 0;
    std::uint8_t DCDEVICEMODEL = 0;
    std::uint8_t DCTYPE = 0;

    void attach(TransferWindow *window) { m_window = window; }
    TransferWindow *window() const { return m_window; }

    // Shared by every family: help, position, font, the percentage sign, the instrument picture, and the
    // memory-image file created empty (LASTERRORCODE 900 + the file error when it cannot be).
    virtual void Setup();
    virtual void OnPortOpen() {}
    virtual void Start() {}
    virtual void SendPacket() {}
    virtual std::int32_t Poll() = 0;
    // The 8-bit sum of every byte but the last.
    virtual std::uint8_t Checksum(const legacy::ByteQueue &queue) const;
    virtual bool CheckModel();

protected:
    void setLine(std::int32_t baudRate, std::int16_t parity, std::int16_t dataBits, std::int16_t stopBits);
    void send(std::uint8_t byte) const;
    // Sets DONETIME `hundredths` from now; the same time-out then counts again from every byte received.
    void startDeadline(std::int32_t hundredths);
    // Reads every waiting byte into `queue`, counting them in DCBYTESREAD when asked. When asked to move
    // the deadline, DONETIME becomes at least the time-out plus COMTIMEDELAY after the last byte read, so
    // that an instrument that stops is reported within about the time-out however much it sent before.
    enum class Deadline { Keep, Move };
    enum class Count { No, Yes };
    std::size_t readWaiting(legacy::ByteQueue &queue, Deadline deadline, Count count);
    bool stopped() const; // the window is closing: the exchange must not go on
    void waitUntilSent() const;

    TransferWindow *m_window = nullptr;
    std::int32_t m_timeout = 0; // hundredths, the one given to startDeadline
};

// DCTYPE 0: the wake-up sequence, then one data byte per timer event, each answered with its sequence byte
// and a carriage return.
class DCEchoTransfer : public DCTransfer
{
public:
    DCEchoTransfer();
    void OnPortOpen() override;
    void Start() override;
    std::int32_t Poll() override;

private:
    bool waitByte(); // false after a time-out (a blank has been sent)
    std::int32_t closingExchange();
};

// DCTYPE 2: "P" and the whole memory with its sum in one reply.
class DCImageTransfer : public DCTransfer
{
public:
    DCImageTransfer();
    void OnPortOpen() override;
    void Start() override;
    std::int32_t Poll() override;

protected:
    void requestImage(int deadlineHundredths);
};

// DCTYPE 2 for a settings write: "N" with the personal text and "T" with the sample rate, then the memory
// read back as in a transfer.
class DCSettingsTransfer : public DCImageTransfer
{
public:
    void Start() override;
};

// DCTYPE 1, 3, 4: command packets (count, reply length, bytes, XOR) sent one per quiet period, replies
// checked by their XOR, profiles streamed in packets of up to 32 bytes.
class DCPacketTransfer : public DCTransfer
{
public:
    explicit DCPacketTransfer(std::uint8_t family);
    void OnPortOpen() override;
    void Start() override;
    void SendPacket() override;
    std::int32_t Poll() override;
    bool CheckModel() override;
    virtual void BuildCommands();

    std::int32_t LASTRECEIVED = 0; // clock of the last activity, 0 = none yet
    std::uint8_t HEADERSTARTADDRESS = 0, HEADERLENGTH = 0, CUSTOMERTEXTSTARTADDRESS = 0,
                 SAMPLERATEADDRESS = 0, MAXDEPTHADDRESS = 0;
    std::uint8_t NUMTIMEOUTS = 0;
    std::int32_t TAILOFLASTDIVE = 0;
    std::int32_t LASTTREVENT = 0;
    std::uint8_t ENDOFDIVESIZE = 0;

private:
    void queueCommand(std::uint8_t replySize, std::initializer_list<std::uint8_t> bytes);
    void queueCommand(std::uint8_t replySize, const std::string &bytes);
    void queueNextProfile();
    void queueWrite(std::uint8_t address, const std::string &data, std::int32_t sizeAdded);
    void transmit();
    std::int32_t quietPeriodPassed();
    void storeReply();
    void cutBrokenDive();

    // The command last sent, kept so that it can be sent again when its reply does not come.
    std::string m_command;
    std::uint8_t m_replySize = 0;
    bool m_replyAwaited = false; // no whole reply to m_command yet
};

// The personal text as it is sent: the field without its trailing blanks, padded with blanks to 30 bytes,
// then its first `width` bytes.
std::string personalBytes(const legacy::FixedText<30> &text, std::size_t width);

// The family's transfer class for DCTYPE 0 to 4 (the settings variant of family 2 when `settings`); null
// for any other value.
std::unique_ptr<DCTransfer> makeTransfer(std::int32_t dcType, bool settings);

} // namespace kvrtrn32
