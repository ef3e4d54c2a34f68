// Memory images of the older layouts: each builder lays the dives out in the order the translation reads
// them (backwards from the end, or forwards around a ring) behind the layout's header.
#include "OldImageBuilder.h"

#include <algorithm>

namespace oldimages
{
namespace
{

// The limits of the one-byte depth changes: a descent must be below low, and an ascent, stored as
// change + 256, must be above high. The values between them are left for marks such as the 0x80
// that ends a profile.
struct Band {
    int low;
    int high;
};

// For models 3 to 12 one byte holds changes from -120 to 120 feet; for the models that fall
// through to the last line, from -125 to 124.
Band bandOf(int model)
{
    if (model >= 3 && model <= 12)
        return {0x79, 0x87};
    if (model == 254)
        return {0x7E, 0x82};
    return {0x7D, 0x82};
}

// Positions count from 1, so position 1 is index 0. The image grows with zeros up to the position,
// which lets the builders write their fields in any order.
void put(std::vector<uint8_t> &image, int position, uint8_t value)
{
    if (static_cast<int>(image.size()) < position)
        image.resize(static_cast<size_t>(position), 0);
    image[static_cast<size_t>(position - 1)] = value;
}

void putBigEndian(std::vector<uint8_t> &image, int position, uint16_t value)
{
    put(image, position, static_cast<uint8_t>(value >> 8));
    put(image, position + 1, static_cast<uint8_t>(value));
}

// Fills exactly length positions: a shorter text is padded with blanks, a longer one is cut.
void putText(std::vector<uint8_t> &image, int position, const std::string &text, int length)
{
    for (int i = 0; i < length; ++i)
        put(image, position + i, i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ');
}

// Two decimal digits, one per half byte: 47 becomes 0x47. The value must lie between 0 and 99.
uint8_t bcd(int value)
{
    return static_cast<uint8_t>((value / 10) * 16 + value % 10);
}

void appendEvents(std::vector<uint8_t> &out, const std::vector<Event> &events)
{
    for (const Event &e : events) {
        out.push_back(e.code);
        // Only code 0x87 carries a value byte; for other codes the event's value is not written.
        if (e.code == 0x87)
            out.push_back(e.value);
    }
}

std::vector<uint8_t> headerBytes(const Dive &dive)
{
    return {dive.surfaceMinutes, dive.surfaceHours, dive.number, dive.sampleRate, dive.mode};
}

// Dive bytes of layouts 1, 3 and 4 in reading order.
std::vector<uint8_t> backwardDive(const Dive &dive, int model)
{
    std::vector<uint8_t> out = headerBytes(dive);
    out.push_back(dive.startCylinder);
    // Model 20 has the shorter dive: 11 bytes before the profile instead of 14, and 2 after it
    // instead of 4.
    if (model != 20) {
        out.push_back(dive.o2);
        out.push_back(dive.rgbm);
        out.push_back(dive.airTemperature);
    }
    for (int v : {dive.year % 100, dive.month, dive.day, dive.hour, dive.minute})
        out.push_back(static_cast<uint8_t>(v));
    const std::vector<uint8_t> profile = profileBytes(dive, model);
    out.insert(out.end(), profile.begin(), profile.end());
    if (model == 20) {
        out.push_back(dive.maxDepthTemperature);
        out.push_back(dive.endCylinder);
    } else {
        out.insert(out.end(), {dive.maxDepthTemperature, dive.endTemperature, dive.endCylinder, dive.olf});
    }
    return out;
}

// The image of a backward layout: the header, then the dives so that the last byte is read first.
std::vector<uint8_t> backwardImage(std::vector<uint8_t> header, int endOfHeader,
                                   const std::vector<Dive> &dives, int model)
{
    // Fixes the header's length whatever was put into it, so the dives start right behind
    // endOfHeader.
    header.resize(static_cast<size_t>(endOfHeader), 0);
    std::vector<uint8_t> stream;
    for (const Dive &dive : dives) {
        const std::vector<uint8_t> bytes = backwardDive(dive, model);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // The whole stream is reversed, not each dive by itself: the first dive of the list ends up
    // last in the image, and its first byte is the image's last.
    header.insert(header.end(), stream.rbegin(), stream.rend());
    return header;
}

} // namespace

// Each sample gives its change from the sample before, starting from the surface at 0, with its
// events in front of it. Depths of 10, 25 and 20 feet give 10, 15, 0xFB (-5 + 256) and then the
// end mark 0x80.
std::vector<uint8_t> profileBytes(const Dive &dive, int model)
{
    const Band band = bandOf(model);
    std::vector<uint8_t> out;
    int depth = 0;
    for (const Sample &sample : dive.samples) {
        appendEvents(out, sample.events);
        const int change = sample.depthFeet - depth;
        depth = sample.depthFeet;
        if (change >= 0 && change < band.low) {
            out.push_back(static_cast<uint8_t>(change));
        } else if (change < 0 && change + 256 > band.high) {
            // Ascents are stored as the byte's two's complement: -1 is 0xFF.
            out.push_back(static_cast<uint8_t>(change + 256));
        } else if (model == 254 && change >= 125 && change <= 125 + 255) {
            // Model 254 takes larger changes in two bytes, a direction code and the part beyond
            // 125 feet: 200 gives 0x7D and 75, -200 gives 0x83 and 181 (-200 + 381).
            out.push_back(0x7D);
            out.push_back(static_cast<uint8_t>(change - 125));
        } else if (model == 254 && change < 0 && change >= -125 - 256) {
            out.push_back(0x83);
            out.push_back(static_cast<uint8_t>(change + 125 + 256));
        } else {
            throw std::invalid_argument("depth change does not fit one profile byte");
        }
    }
    // Events after the last sample have no depth byte to stand in front of, so they go just before
    // the end mark.
    appendEvents(out, dive.trailingEvents);
    out.push_back(0x80);
    return out;
}

Layout0Image buildLayout0(const Device &device, const std::vector<Dive> &dives, bool fullRing)
{
    constexpr int ringStart = 32;
    std::vector<uint8_t> stream;
    for (const Dive &dive : dives) {
        stream.insert(stream.end(), {dive.surfaceMinutes, dive.surfaceHours, dive.number});
        const std::vector<uint8_t> profile = profileBytes(dive, 254);
        stream.insert(stream.end(), profile.begin(), profile.end());
        stream.push_back(dive.adjust);
    }

    Layout0Image result;
    // The ring holds, before the write address, the end of the dive being overwritten (its end mark and
    // end byte) and the dives behind it, less the write address itself.
    const int ring = fullRing ? 255 - ringStart + 1 : static_cast<int>(stream.size()) + 3;
    // The ring begins at position 32, so a full one has 224 bytes and the image 255. Otherwise the
    // ring is just as long as the dives and the three extra bytes need, and nothing is spare.
    const int size = ringStart - 1 + ring;
    // The 3 are the end mark and end byte of the overwritten dive and the write address.
    int spare = ring - 3 - static_cast<int>(stream.size());
    if (spare < 0)
        throw std::invalid_argument("dives do not fit the ring");
    if (spare >= 4) {
        // The remainder would be read as a dive: make it one of its own, of level samples.
        stream.insert(stream.end(), {0, 0, 0});
        // The filler has exactly spare bytes: for 10 these are 3 header bytes, 5 level samples,
        // the end mark and an end byte. With only 4 there is room for the header and the mark
        // alone.
        stream.insert(stream.end(), static_cast<size_t>(std::max(0, spare - 5)), 0);
        stream.push_back(0x80);
        if (spare >= 5)
            stream.push_back(0);
        result.fillerDive = true;
        spare = 0;
    }
    // Up to three bytes are left as zeros; after a filler dive spare is 0 and nothing is added.
    stream.insert(stream.end(), static_cast<size_t>(spare), 0);

    std::vector<uint8_t> &image = result.bytes;
    image.assign(static_cast<size_t>(size), 0);
    // In a full ring the write address may be anywhere from 32 to 255; in a partly filled one it
    // is the image's last position.
    const int tail = fullRing ? device.writeAddress : size;
    // One step back in the ring, from position 32 round to the last one.
    auto previous = [&](int p) { return p - 1 < ringStart ? size : p - 1; };
    put(image, 1, device.model);
    put(image, 3, static_cast<uint8_t>(device.maxDives));
    put(image, 4, static_cast<uint8_t>(device.maxTime));
    // The depth is split over two bytes: its lowest bit becomes the top bit of position 6 and the
    // rest goes to position 7. A depth of 131 gives 0x80 and 65.
    put(image, 6, static_cast<uint8_t>((device.maxDepth & 1) << 7));
    put(image, 7, static_cast<uint8_t>(device.maxDepth >> 1));
    put(image, 24, static_cast<uint8_t>(tail));
    put(image, 25, device.altitude);
    for (size_t i = 0; i < 3 && i < device.serial.size(); ++i)
        put(image, 29 + static_cast<int>(i), device.serial[i]);
    // Written backwards from the write address, the way the dives are read. Mark, end byte and
    // stream take ring - 1 positions, so the walk stops just short of the write address and never
    // overwrites the mark.
    int p = previous(tail);
    put(image, p, 0x80);
    p = previous(p);
    put(image, p, device.overwrittenDiveEnd);
    for (uint8_t b : stream) {
        p = previous(p);
        put(image, p, b);
    }
    return result;
}

std::vector<uint8_t> buildLayout1(const Device &device, const std::vector<Dive> &dives)
{
    std::vector<uint8_t> header;
    put(header, 2, device.version);
    for (size_t i = 0; i < 4 && i < device.serial.size(); ++i)
        put(header, 3 + static_cast<int>(i), device.serial[i]);
    putBigEndian(header, 9, device.maxDepth);
    putBigEndian(header, 11, device.maxTime);
    putBigEndian(header, 13, device.maxDives);
    put(header, 15, device.model);
    put(header, 16, device.systemInfo);
    putText(header, 23, device.personal, 30);
    // The 22 header bytes and the 32-byte personal text, as the transfer writes them.
    return backwardImage(header, 54, dives, device.model);
}

std::vector<uint8_t> buildLayout34(const Device &device, const std::vector<Dive> &dives)
{
    std::vector<uint8_t> header;
    putBigEndian(header, 1, device.maxDepth);
    putBigEndian(header, 3, device.maxTime);
    putBigEndian(header, 5, device.maxDives);
    put(header, 7, device.model);
    put(header, 8, device.version);
    for (size_t i = 0; i < 4 && i < device.serial.size(); ++i)
        put(header, 9 + static_cast<int>(i), device.serial[i]);
    putText(header, 15, device.personal, 30);
    put(header, 47, device.sampleRate);
    put(header, 48, device.systemInfo);
    // Positions 47 to 76 are the 30 bytes that families 3 and 4 transfer behind the customer text,
    // hence the header length of 76.
    put(header, 72, device.rgbmDevice);
    return backwardImage(header, 76, dives, device.model);
}

std::vector<uint8_t> buildLayout2(const Device &device, const std::vector<Dive> &dives)
{
    constexpr int ringStart = 257;
    std::vector<uint8_t> image;
    putBigEndian(image, 2, device.maxDives);
    putBigEndian(image, 4, device.maxTime);
    putBigEndian(image, 6, static_cast<uint16_t>(device.maxDepth << 7));
    put(image, 1, device.model);
    // Has to follow the maximum number of dives, whose high byte it replaces at position 2.
    put(image, 2, device.version);
    put(image, 10, device.sampleRate);
    put(image, 11, device.systemInfo);
    putText(image, 13, device.personal, 20);
    for (size_t i = 0; i < 3 && i < device.serial.size(); ++i)
        put(image, 245 + static_cast<int>(i), device.serial[i]);
    // The header is always 256 bytes, so the start mark stands at position 257.
    image.resize(ringStart - 1, 0);

    // The start mark the walk looks for, the end of the dive before the oldest, and the dives.
    std::vector<uint8_t> stream{0x82, 0x80, 0, 0};
    // The model decides both the band for the depth changes and which fields a dive carries. Bit
    // 0x80 of the system info outranks bit 0x10.
    int model = (device.systemInfo & 0x10) != 0 ? 251 : 253;
    if ((device.systemInfo & 0x80) != 0)
        model = 252;
    for (const Dive &dive : dives) {
        // Stays in force for the dives that follow, even if their own mode lacks the bit.
        if ((dive.mode & 0x80) != 0)
            model = 252;
        const std::vector<uint8_t> head = headerBytes(dive);
        std::vector<uint8_t> bytes(head.begin(), head.end());
        // Model 252 stores the oxygen and OLF bytes where the others have the start and end
        // cylinder readings.
        bytes.push_back(model == 252 ? dive.o2 : dive.startCylinder);
        for (int v : {dive.year % 100, dive.month, dive.day, dive.hour, dive.minute})
            bytes.push_back(bcd(v));
        const std::vector<uint8_t> profile = profileBytes(dive, model);
        bytes.insert(bytes.end(), profile.begin(), profile.end());
        bytes.push_back(dive.maxDepthTemperature);
        bytes.push_back(model == 252 ? dive.olf : dive.endCylinder);
        // Checks the finished dive, since header fields and event codes can hold this value as
        // well.
        if (std::find(bytes.begin(), bytes.end(), 0x82) != bytes.end())
            throw std::invalid_argument("a dive byte of 0x82 would pass for the start mark");
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    image.insert(image.end(), stream.begin(), stream.end());
    image.push_back(0); // the write address: the next byte the instrument writes
    putBigEndian(image, 8, 0);
    // Counts the sum byte that is appended last. With 300 bytes so far the total is 301 and 43 is
    // stored, the same number ImageInstrument::setMemory() works out as 300 - 257.
    const int total = static_cast<int>(image.size()) + 1;
    putBigEndian(image, 248, static_cast<uint16_t>(total - 258));
    // Summed after the last field is in place; a later change to the image would make the sum
    // wrong.
    uint8_t sum = 0;
    for (uint8_t b : image)
        sum = static_cast<uint8_t>(sum + b);
    image.push_back(sum);
    return image;
}

// The device is a copy, so the model or system info set here does not reach the caller. These
// values pick the dive layout: 20 the short dives, 0x10 model 251, and 11 and 4 both the band of
// models 3 to 12.
std::vector<uint8_t> buildFamilyImage(int family, Device device, const std::vector<Dive> &dives)
{
    switch (family) {
    case 0:
        return buildLayout0(device, dives, true).bytes;
    case 1:
        device.model = 20;
        return buildLayout1(device, dives);
    case 2:
        device.systemInfo = 0x10;
        return buildLayout2(device, dives);
    case 3:
    case 4:
        device.model = family == 3 ? 11 : 4;
        return buildLayout34(device, dives);
    default:
        throw std::invalid_argument("no older family " + std::to_string(family));
    }
}

} // namespace oldimages
