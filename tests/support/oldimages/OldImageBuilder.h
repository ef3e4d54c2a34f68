// Builds memory images of the older instruments as the transfer writes them ("PROFILE.CVN"), one builder
// per memory layout, from a device header and dives. Raw bytes are given as the instrument stores them,
// so tests state the decoded values they expect.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace oldimages
{

// A profile event; code 0x87 carries a value byte.
struct Event {
    uint8_t code = 0;
    uint8_t value = 0;
};

struct Sample {
    int depthFeet = 0;
    std::vector<Event> events; // recorded before this sample's depth byte
};

struct Dive {
    uint8_t surfaceMinutes = 0;
    uint8_t surfaceHours = 0;
    uint8_t number = 1;
    uint8_t sampleRate = 20;
    uint8_t mode = 0;          // the system-information byte of the dive
    uint8_t startCylinder = 0; // cylinder bytes: psi = byte x 29, rounded to 10
    uint8_t endCylinder = 0;
    uint8_t o2 = 0;
    uint8_t rgbm = 0;
    uint8_t airTemperature = 0; // temperature bytes of the layout
    uint8_t maxDepthTemperature = 0;
    uint8_t endTemperature = 0;
    uint8_t olf = 0;    // the end byte of MAXOLF and CNSCRITICAL
    uint8_t adjust = 0; // layout 0: the dive-time adjustment byte
    int year = 2001, month = 3, day = 5, hour = 14, minute = 7;
    std::vector<Sample> samples;
    std::vector<Event> trailingEvents; // after the last sample
};

// The device header; which fields a layout has is told per builder.
struct Device {
    uint8_t model = 0;
    uint8_t version = 0;
    std::vector<uint8_t> serial; // raw serial bytes (3 or 4 by layout; layout 1: 4 bytes at 3..6)
    std::string personal;
    uint16_t maxDepth = 0, maxTime = 0, maxDives = 0;
    uint8_t sampleRate = 0;
    uint8_t systemInfo = 0;
    uint8_t altitude = 0;       // layout 0: the altitude mode byte
    uint8_t rgbmDevice = 0;     // layouts 3, 4: the device's RGBM byte
    uint8_t writeAddress = 200; // layout 0 with a full ring: where the ring's write pointer stands
    // Layout 0: the end byte of the dive being overwritten, just behind its end mark before the oldest
    // whole dive; a value of its own, so that a walk that starts on it reads the dives shifted.
    uint8_t overwrittenDiveEnd = 0x07;
};

// Layout 0: a ring of positions 32.. read backwards from its write address. With fullRing false the image
// ends just behind the dives; with fullRing true it is the 255 bytes of the instrument and the ring's unused
// remainder is one extra dive numbered 0 (fillerDive tells whether it was needed).
struct Layout0Image {
    std::vector<uint8_t> bytes;
    bool fillerDive = false;
};
Layout0Image buildLayout0(const Device &device, const std::vector<Dive> &dives, bool fullRing = false);

// Layout 1: model byte at 15 (also the device's sample rate), dives read backwards from the image's end.
std::vector<uint8_t> buildLayout1(const Device &device, const std::vector<Dive> &dives);

// Layout 2: a 256-byte header, the dives read forwards behind a start mark, the checksum last. The device
// model follows from systemInfo (251, 253, or 252 with bit 7).
std::vector<uint8_t> buildLayout2(const Device &device, const std::vector<Dive> &dives);

// Layouts 3 and 4: a 76-byte header, dives read backwards from the image's end.
std::vector<uint8_t> buildLayout34(const Device &device, const std::vector<Dive> &dives);

// The image that a transfer of family 0 to 4 writes (family and layout share their number), for a device
// whose model the family's transfer accepts (the device's model or system byte is set for it); layout 0 as
// the instrument's whole 255 bytes.
std::vector<uint8_t> buildFamilyImage(int family, Device device, const std::vector<Dive> &dives);

// The profile bytes of a dive in reading order, ending with 0x80, for a device model's event band.
std::vector<uint8_t> profileBytes(const Dive &dive, int model);

} // namespace oldimages
