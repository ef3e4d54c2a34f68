// The five memory layouts of the older instruments (layouts 3 and 4 share one): where the device fields
// lie, how the profile area is walked and how a dive's header and end bytes read.
#include "ProfileTranslator.h"

#include <cmath>
#include <cstdio>

namespace kvr
{
namespace
{

int roundedFahrenheit(double celsiusLike)
{
    return static_cast<int>(std::lround(celsiusLike * 1.8 + 32));
}

uint8_t maxOlf(uint8_t c)
{
    return static_cast<uint8_t>((c * 2) % 256);
}

uint8_t cnsCritical(uint8_t c)
{
    return (c & 0x80) == 0 ? 1 : 0;
}

// Layout 0: a ring from position 32 to the end, read backwards from the write address at position 24;
// no dates, pressures or temperatures, a fixed three-minute sample rate.
class DCTranslator0 final : public DCTranslator
{
public:
    DCTranslator0() : DCTranslator({1, 0, 29, 3, 0, 0, 3, 5, 0, 1, 31, 24}) {}

private:
    static constexpr int RingStart = 32;
    static constexpr int SampleRate = 180;

    int previous(int p) const { return p - 1 < RingStart ? size_ : p - 1; }

    void ReadSerialNumber() override { serialFromBytes(29, 3, true); }

    void ReadHistory() override
    {
        device_.HISMAXDIVES = at(3);
        device_.HISMAXTIME = at(4);
        device_.HISMAXDEPTH = static_cast<uint16_t>((at(7) * 2 + (at(6) >> 7)) % 512);
    }

    uint8_t ReadSystemInfo(uint8_t value) override
    {
        dive_.ALTITUDEMODE = at(25);
        dive_.PERSONALSET = 255;
        device_.DEVICEMODEL = 254;
        return value;
    }

    void FindProfileStart() override
    {
        tail_ = at(c_.WRITEADDRESSOFFSET);
        if (tail_ < RingStart || tail_ > size_) {
            corrupt_ = true;
            done_ = true;
            return;
        }
        // Read backwards, a dive is its three header bytes, its profile, the 0x80 that ends the profile
        // and one end byte. The first 0x80 behind the write address ends the dive that the instrument is
        // overwriting, so the walk starts behind it and behind that dive's end byte: the next byte is the
        // oldest whole dive's first header byte.
        int p = tail_;
        do
            p = previous(p);
        while (at(p) != 0x80 && p != tail_);
        position_ = p;
        NextByte(); // the end marker found
        NextByte(); // the end byte of its dive
    }

    uint8_t NextByte() override
    {
        const uint8_t b = at(position_);
        position_ = previous(position_);
        ++bytesRead_;
        if (position_ == tail_)
            done_ = true;
        return b;
    }

    int ToFahrenheit(uint8_t) const override { return 0; }

    void ReadDiveHeader() override
    {
        dive_.SURFTIMEMIN = NextByte();
        dive_.SURFTIMEHRS = NextByte();
        dive_.DIVENUMBER = NextByte();
        dive_.SAMPLERATE = SampleRate;
        device_.DEVICEMODEL = 254;
        dive_.CYLINDERPRESSUREPSI = 0;
        dive_.O2PERCENT = 0;
        dive_.RGBMDATA = 0;
        dive_.TEMPF = 0;
        dive_.DATE = 0;
        dive_.TIME = 0;
        dive_.DEVICEMODE = 0;
    }

    void ReadDiveEnd(int samples) override
    {
        end_ = {};
        const uint8_t c = NextByte();
        end_.VRNDIVETIMEADJBYTE = c;
        // The low four bits add whole minutes; a dive of at most one sample counts those minutes alone.
        const int product = samples * SampleRate;
        end_.DIVETIMESEC = product + (c % 16) * 60;
        if (product <= SampleRate && c >= 16)
            end_.DIVETIMESEC = (c % 16) * 60;
    }
};

// Layouts 1, 3 and 4: the profile area from behind the header to the end of the image, read backwards
// from the last byte; binary dates.
class BackwardTranslator : public DCTranslator
{
protected:
    using DCTranslator::DCTranslator;

    void FindProfileStart() override
    {
        tail_ = size_;
        position_ = size_;
        // A log without dives: the image ends with the header.
        if (size_ <= headerBytes())
            done_ = true;
    }

    uint8_t NextByte() override
    {
        const uint8_t b = at(position_);
        --position_;
        ++bytesRead_;
        if (position_ <= c_.ENDOFHEADEROFFSET)
            done_ = true;
        return b;
    }

    int ToFahrenheit(uint8_t value) const override
    {
        // Values above 50 are below zero.
        return roundedFahrenheit(value > 50 ? value - 256 : value);
    }

    void ReadHistory() override
    {
        device_.HISMAXDEPTH = bigEndianAt(c_.HISTORYOFFSET);
        device_.HISMAXTIME = bigEndianAt(c_.HISTORYOFFSET + 2);
        device_.HISMAXDIVES = bigEndianAt(c_.HISTORYOFFSET + 4);
    }

    uint8_t ReadSystemInfo(uint8_t value) override
    {
        const int n = value & 0x0F;
        if (n <= 8) {
            dive_.ALTITUDEMODE = static_cast<uint8_t>(n % 3);
            dive_.PERSONALSET = static_cast<uint8_t>(n / 3);
        }
        dive_.DEVICEMODE = 0;
        return value;
    }

    void ReadDiveHeader() override
    {
        dive_.SURFTIMEMIN = NextByte();
        dive_.SURFTIMEHRS = NextByte();
        dive_.DIVENUMBER = NextByte();
        dive_.SAMPLERATE = NextByte();
        ReadSystemInfo(NextByte());
        dive_.CYLINDERPRESSUREPSI = cylinderPsi(NextByte());
        if (device_.DEVICEMODEL != 20) {
            dive_.O2PERCENT = NextByte();
            dive_.RGBMDATA = NextByte();
            dive_.TEMPF = static_cast<int16_t>(ToFahrenheit(NextByte()));
        } else {
            dive_.O2PERCENT = 0;
            dive_.RGBMDATA = 0;
            dive_.TEMPF = 0;
        }
        const int year = NextByte();
        const int month = NextByte();
        const int day = NextByte();
        const int hour = NextByte();
        const int minute = NextByte();
        readDate(year < 90 ? 2000 + year : 1900 + year, month, day, hour, minute);
    }

    void ReadDiveEnd(int samples) override
    {
        if (device_.DEVICEMODEL == 20) {
            end_.WATERTEMPATMAXDEPTHF = static_cast<int16_t>(ToFahrenheit(NextByte()));
            end_.WATERTEMPATENDF = 0;
            end_.CYLINDERPRESSUREPSI = cylinderPsi(NextByte());
            end_.MAXOLF = 0;
        } else {
            end_.WATERTEMPATMAXDEPTHF = static_cast<int16_t>(ToFahrenheit(NextByte()));
            end_.WATERTEMPATENDF = static_cast<int16_t>(ToFahrenheit(NextByte()));
            const uint16_t psi = cylinderPsi(NextByte());
            end_.CYLINDERPRESSUREPSI = dive_.CYLINDERPRESSUREPSI == 0 ? 0 : psi;
            const uint8_t c = NextByte();
            end_.MAXOLF = maxOlf(c);
            end_.CNSCRITICAL = cnsCritical(c);
        }
        countDiveTime(samples, position_);
    }
};

class DCTranslator1 final : public BackwardTranslator
{
public:
    DCTranslator1() : BackwardTranslator({15, 2, 3, 4, 23, 30, 9, 6, 15, 16, 55, 0}) {}

private:
    // The transfer writes the 22 header bytes and the 32-byte personal text; the layout's end-of-header
    // position is the first profile byte behind them.
    int headerBytes() const override { return 54; }

    void ReadSerialNumber() override
    {
        // Two bytes of two decimal digits, then one big-endian number of four.
        // At most 3 + 3 + 5 digits, within the record's 12 characters.
        std::snprintf(device_.SERIALNUMBER, sizeof device_.SERIALNUMBER, "%02d%02d%04d", at(3) % 256,
                      at(4) % 256, bigEndianAt(5) % 65536);
    }
};

class DCTranslator34 final : public BackwardTranslator
{
public:
    DCTranslator34() : BackwardTranslator({7, 8, 9, 4, 15, 30, 1, 6, 47, 48, 76, 0}) {}

private:
    uint8_t deviceRgbmPercent_ = 0;

    void ReadSerialNumber() override
    {
        serialFromBytes(9, 4, false);
        deviceRgbmPercent_ = static_cast<uint8_t>(at(72) * 10);
    }

    uint8_t ReadSystemInfo(uint8_t value) override
    {
        BackwardTranslator::ReadSystemInfo(value);
        dive_.DEVICEMODE = (value >> 6) & 1;
        dive_.RGBMADJPCT = (value & 0x10) != 0 ? deviceRgbmPercent_ : 100;
        return value;
    }

    void ReadDiveHeader() override
    {
        BackwardTranslator::ReadDiveHeader();
        // A start pressure outside the transmitter's range means no transmitter.
        if (dive_.CYLINDERPRESSUREPSI >= 1 && dive_.CYLINDERPRESSUREPSI <= 5229) {
            dive_.HPTRANSMITTERENABLED = 1;
        } else {
            dive_.CYLINDERPRESSUREPSI = 0;
            dive_.HPTRANSMITTERENABLED = 0;
        }
    }
};

// Layout 2: a 256-byte header, then a ring read forwards from the last dive-start mark before the write
// address; dates in binary-coded decimal; the image ends with a checksum byte.
class DCTranslator2 final : public DCTranslator
{
public:
    DCTranslator2() : DCTranslator({1, 2, 245, 3, 13, 20, 2, 6, 10, 11, 256, 8}) {}

private:
    static constexpr int RingStart = 257;

    static int fromBcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

    void ReadSerialNumber() override { serialFromBytes(245, 3, true); }

    void ReadHistory() override
    {
        device_.HISMAXDIVES = bigEndianAt(2);
        device_.HISMAXTIME = bigEndianAt(4);
        device_.HISMAXDEPTH = static_cast<uint16_t>(bigEndianAt(6) >> 7);
    }

    static uint8_t altitudeOf(uint8_t value)
    {
        const int bits = (value >> 5) & 3;
        return bits == 0 ? 0 : bits == 1 ? 1 : 2;
    }

    uint8_t ReadSystemInfo(uint8_t value) override
    {
        dive_.ALTITUDEMODE = altitudeOf(value);
        dive_.PERSONALSET = 0;
        device_.DEVICEMODEL = (value & 0x10) != 0 ? 251 : 253;
        if ((value & 0x80) != 0)
            device_.DEVICEMODEL = 252;
        return value;
    }

    void FindProfileStart() override
    {
        size_ = static_cast<int>(image_.size()) - 1; // the checksum byte is not data
        const int w = bigEndianAt(c_.WRITEADDRESSOFFSET);
        tail_ = size_ - w;
        if (size_ < RingStart || tail_ < RingStart) {
            corrupt_ = true;
            done_ = true;
            return;
        }
        int p = tail_;
        do
            p = p - 1 < RingStart ? size_ : p - 1;
        while (at(p) != 0x82 && p != tail_);
        position_ = p;
        while (!done_ && NextByte() != 0x80) {
        }
        NextByte();
        NextByte();
    }

    uint8_t NextByte() override
    {
        const uint8_t b = at(position_);
        position_ = position_ + 1 > size_ ? RingStart : position_ + 1;
        ++bytesRead_;
        if (position_ == tail_)
            done_ = true;
        return b;
    }

    int ToFahrenheit(uint8_t value) const override { return roundedFahrenheit(value - 40); }

    void ReadDiveHeader() override
    {
        dive_.SURFTIMEMIN = NextByte();
        dive_.SURFTIMEHRS = NextByte();
        dive_.DIVENUMBER = NextByte();
        dive_.SAMPLERATE = NextByte();
        const uint8_t mode = NextByte();
        dive_.ALTITUDEMODE = altitudeOf(mode);
        dive_.PERSONALSET = 0;
        if ((mode & 0x80) != 0)
            device_.DEVICEMODEL = 252;
        if (device_.DEVICEMODEL == 252) {
            dive_.CYLINDERPRESSUREPSI = 0;
            const uint8_t o2 = NextByte();
            dive_.O2PERCENT = o2 >= 21 && o2 <= 50 ? o2 : 255;
        } else if (device_.DEVICEMODEL == 253) {
            NextByte();
            dive_.CYLINDERPRESSUREPSI = 0;
        } else {
            dive_.CYLINDERPRESSUREPSI = cylinderPsi(NextByte());
        }
        dive_.RGBMDATA = 0;
        dive_.TEMPF = 0;
        const int year = fromBcd(NextByte());
        const int month = fromBcd(NextByte());
        const int day = fromBcd(NextByte());
        const int hour = fromBcd(NextByte());
        const int minute = fromBcd(NextByte());
        readDate(year < 85 ? 2000 + year : 1900 + year, month, day, hour, minute);
    }

    void ReadDiveEnd(int samples) override
    {
        end_.WATERTEMPATMAXDEPTHF = static_cast<int16_t>(ToFahrenheit(NextByte()));
        end_.WATERTEMPATENDF = 0;
        if (device_.DEVICEMODEL == 252) {
            end_.CYLINDERPRESSUREPSI = 0;
            const uint8_t c = NextByte();
            end_.MAXOLF = maxOlf(c);
            end_.CNSCRITICAL = cnsCritical(c);
        } else {
            end_.CYLINDERPRESSUREPSI = cylinderPsi(NextByte());
            end_.MAXOLF = 0;
            end_.CNSCRITICAL = 0;
        }
        countDiveTime(samples, position_);
    }
};

} // namespace

std::unique_ptr<DCTranslator> DCTranslator::forLayout(int dctype)
{
    switch (dctype) {
    case 0:
        return std::make_unique<DCTranslator0>();
    case 1:
        return std::make_unique<DCTranslator1>();
    case 2:
        return std::make_unique<DCTranslator2>();
    case 3:
    case 4:
        return std::make_unique<DCTranslator34>();
    default:
        return nullptr;
    }
}

} // namespace kvr
