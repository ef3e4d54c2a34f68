// Translation of an older instrument's memory image into the device, dive, sample and event queues. One
// translator class per memory layout; the walk over the dives and the profile decoder are shared.
#pragma once

#include "TranslateBlocks.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvr
{

// The four result queues of a translation, records in order.
struct TranslateQueues {
    std::vector<KVRDeviceRecord> DLHQ;
    std::vector<KVRDiveRecord> DHQ;
    std::vector<KVRSampleRecord> DPQ;
    std::vector<KVREventRecord> DAQ;

    void clear();
};

// Image positions of one layout, counted from 1; 0 means the layout has no such field.
struct LayoutConstants {
    int DEVICEMODELOFFSET;
    int DEVICEVERSIONOFFSET;
    int SERIALNUMBEROFFSET;
    int SERIALNUMBERLENGTH;
    int PERSONALDATAOFFSET;
    int PERSONALDATALENGTH;
    int HISTORYOFFSET;
    int HISTORYLENGTH;
    int DEVICESAMPLERATEOFFSET;
    int DEVICESYSTEMINFOOFFSET;
    int ENDOFHEADEROFFSET;
    int WRITEADDRESSOFFSET;
};

class DCTranslator
{
public:
    // The translator of a memory layout (DCTYPE 0 to 4), or nullptr for any other value.
    static std::unique_ptr<DCTranslator> forLayout(int dctype);
    virtual ~DCTranslator() = default;

    // Reads the device record into the queues and finds the start of the profiles. False when the image
    // is shorter than its layout's header or its write address points outside it: the image is corrupt.
    bool begin(std::vector<uint8_t> image, TranslateQueues &queues);
    // Translates one dive; false once the image is read to its end (or found corrupt).
    bool step();
    // A read outside the image was refused: the queues hold nothing usable.
    bool corrupt() const { return corrupt_; }
    int percentDone() const;
    // The device model as the dives left it (layout 2 changes it per dive).
    uint16_t deviceModel() const { return device_.DEVICEMODEL; }

protected:
    explicit DCTranslator(const LayoutConstants &constants);

    virtual void ReadDiveHeader() = 0;
    virtual void ReadDiveEnd(int samples) = 0;
    virtual void ReadSerialNumber() = 0;
    virtual void ReadHistory() = 0;
    // Decodes a system-information (mode) byte into the dive buffer; returns the byte.
    virtual uint8_t ReadSystemInfo(uint8_t value) = 0;
    virtual void FindProfileStart() = 0;
    virtual uint8_t NextByte() = 0;
    virtual int ToFahrenheit(uint8_t value) const = 0;
    // The bytes in front of the profile area as the transfer writes them: an image of this many bytes
    // holds the whole device record and no dives.
    virtual int headerBytes() const { return c_.ENDOFHEADEROFFSET; }

    // The byte at an image position; a position outside the image marks the image corrupt, ends the walk
    // and gives 0, so nothing is ever read past the data.
    uint8_t at(int position);
    uint16_t bigEndianAt(int position);
    // Dive time of the layouts that count it from the samples, with the end test at the tail (next is
    // the position the walk reads next).
    void countDiveTime(int samples, int next);
    static uint16_t cylinderPsi(uint8_t value);
    void readDate(int year, int month, int day, int hour, int minute);
    void serialFromBytes(int position, int count, bool hex);

    const LayoutConstants c_;
    std::vector<uint8_t> image_;
    int size_ = 0; // number of image bytes the walk may read
    int position_ = 0;
    int tail_ = 0;
    bool done_ = false;
    bool corrupt_ = false;
    int bytesRead_ = 0;
    KVRDeviceRecord device_{};
    KVRStartOfDive dive_{}; // the dive buffer: fields a layout does not read keep their last value
    KVREndOfDive end_{};
    uint8_t deviceSystemInfo_ = 0;

private:
    void decodeProfile(KVRDiveRecord &dive);
    TranslateQueues *queues_ = nullptr;
};

} // namespace kvr
