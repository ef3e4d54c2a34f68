// The translation walk shared by every memory layout: the device record, one dive per step, and the
// profile decoder that turns depth-change and event bytes into samples and events.
#include "ProfileTranslator.h"

#include "DateTimeSerial.h"

#include <algorithm>
#include <cstdio>

namespace kvr
{

void TranslateQueues::clear()
{
    DLHQ.clear();
    DHQ.clear();
    DPQ.clear();
    DAQ.clear();
}

DCTranslator::DCTranslator(const LayoutConstants &constants) : c_(constants) {}

uint8_t DCTranslator::at(int position)
{
    if (position < 1 || position > static_cast<int>(image_.size())) {
        corrupt_ = true;
        done_ = true;
        return 0;
    }
    return image_[static_cast<size_t>(position - 1)];
}

uint16_t DCTranslator::bigEndianAt(int position)
{
    return static_cast<uint16_t>(at(position) << 8 | at(position + 1));
}

uint16_t DCTranslator::cylinderPsi(uint8_t value)
{
    // 29 psi per step, rounded to the nearest 10.
    return static_cast<uint16_t>((value * 29 + 5) / 10 * 10);
}

void DCTranslator::readDate(int year, int month, int day, int hour, int minute)
{
    // Like the run time's date function, a month or day outside its range carries into the next unit,
    // so damaged bytes still give a valid date.
    const int months = year * 12 + (month - 1);
    const int64_t first = legacy::serialFromDate({months / 12, months % 12 + 1, 1});
    dive_.DATE = static_cast<int32_t>(first + day - 1);
    dive_.TIME = static_cast<int32_t>(hour * 360000 + minute * 6000 + 1);
}

void DCTranslator::serialFromBytes(int position, int count, bool hex)
{
    std::string text;
    char digits[8];
    for (int i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, hex ? "%02X" : "%02d", at(position + i));
        text += digits;
    }
    std::snprintf(device_.SERIALNUMBER, sizeof device_.SERIALNUMBER, "%s", text.c_str());
}

void DCTranslator::countDiveTime(int samples, int next)
{
    end_.DIVETIMESEC = samples * dive_.SAMPLERATE;
    end_.VRNDIVETIMEADJBYTE = 0;
    if (next == tail_)
        done_ = true;
}

bool DCTranslator::begin(std::vector<uint8_t> image, TranslateQueues &queues)
{
    image_ = std::move(image);
    size_ = static_cast<int>(image_.size());
    queues_ = &queues;
    device_ = {};
    dive_ = {};
    end_ = {};
    done_ = false;
    corrupt_ = false;
    // Every fixed field of the device record lies inside the header.
    if (size_ < headerBytes()) {
        corrupt_ = true;
        done_ = true;
        return false;
    }

    if (c_.DEVICEMODELOFFSET != 0)
        device_.DEVICEMODEL = at(c_.DEVICEMODELOFFSET);
    if (c_.DEVICEVERSIONOFFSET != 0)
        device_.DEVICEVERSION = at(c_.DEVICEVERSIONOFFSET);
    // The personal text is a string of the run time: it ends at a NUL. A line break would split the
    // dump's record line for its reader (and could forge records), so it becomes a blank.
    for (int i = 0; i < c_.PERSONALDATALENGTH; ++i) {
        char ch = static_cast<char>(at(c_.PERSONALDATAOFFSET + i));
        if (ch == '\0')
            break;
        if (ch == '\r' || ch == '\n')
            ch = ' ';
        device_.PERSONALDATA[i] = ch;
    }
    ReadSerialNumber();
    ReadHistory();
    if (c_.DEVICESAMPLERATEOFFSET != 0)
        dive_.SAMPLERATE = at(c_.DEVICESAMPLERATEOFFSET);
    deviceSystemInfo_ = ReadSystemInfo(at(c_.DEVICESYSTEMINFOOFFSET));
    queues.DLHQ.push_back(device_);

    FindProfileStart();
    bytesRead_ = c_.ENDOFHEADEROFFSET;
    if (corrupt_)
        return false;
    return true;
}

bool DCTranslator::step()
{
    if (done_)
        return false;
    ReadDiveHeader();
    if (done_)
        return false;
    KVRDiveRecord dive{};
    dive.SYSID = static_cast<uint16_t>(queues_->DHQ.size() + 1);
    dive.STARTOFDIVE = dive_;
    decodeProfile(dive);
    const int samples = static_cast<int>(std::count_if(
        queues_->DPQ.begin(), queues_->DPQ.end(), [&](const auto &s) { return s.DHQSYSID == dive.SYSID; }));
    ReadDiveEnd(samples);
    dive.ENDOFDIVE = end_;
    queues_->DHQ.push_back(dive);
    queues_->DLHQ.front().DEVICEMODEL = device_.DEVICEMODEL;
    return !done_;
}

int DCTranslator::percentDone() const
{
    return image_.empty() ? 100 : std::min(100, static_cast<int>(int64_t{bytesRead_} * 100 / size_));
}

void DCTranslator::decodeProfile(KVRDiveRecord &dive)
{
    const int model = device_.DEVICEMODEL;
    int low = 0x7D;
    int high = 0x82;
    if (model >= 3 && model <= 12) {
        low = 0x79;
        high = 0x87;
    } else if (model == 254) {
        low = 0x7E;
    }

    std::vector<KVREventRecord> pending;
    int depth = 0;
    int samples = 0;
    double sum = 0;
    int deepest = 0;
    while (!done_) {
        const int b = NextByte();
        if (b == 0x80)
            break;
        if (b >= low && b <= high) {
            KVREventRecord event{0, static_cast<uint8_t>(b), 0};
            if (b == 0x87)
                event.VALUE = NextByte();
            pending.push_back(event);
            continue;
        }
        int change = b < low ? b : b - 256;
        if (model == 254 && b == 0x83)
            change += NextByte() - 256;
        else if (model == 254 && b == 0x7D)
            change += NextByte();
        depth = std::max(0, depth + change);

        ++samples;
        sum += depth;
        deepest = std::max(deepest, depth);
        KVRSampleRecord sample{};
        sample.SYSID = static_cast<uint16_t>(queues_->DPQ.size() + 1);
        sample.SEGMENTNUMBER = static_cast<uint16_t>(samples);
        sample.DHQSYSID = dive.SYSID;
        sample.DEPTHFEET = static_cast<uint16_t>(depth);
        queues_->DPQ.push_back(sample);
        for (KVREventRecord &event : pending) {
            event.DPQSYSID = sample.SYSID;
            queues_->DAQ.push_back(event);
        }
        pending.clear();
    }
    // Events after the last sample belong to it. A dive without samples has no sample to carry them:
    // they keep sample 0 and no writer shows them (never under another dive's sample).
    for (KVREventRecord &event : pending) {
        event.DPQSYSID = samples > 0 ? queues_->DPQ.back().SYSID : 0;
        queues_->DAQ.push_back(event);
    }
    dive.MEANDEPTHFEET = samples > 0 ? static_cast<float>(sum / samples) : 0.0f;
    dive.MAXDEPTHFEET = static_cast<uint16_t>(deepest);
}

} // namespace kvr
