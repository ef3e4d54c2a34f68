// Translating memory images of each layout into the device, dive, sample and event queues.
#include "OldImageBuilder.h"
#include "PackedField.h"
#include "TranslateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace translate_test;
using oldimages::Device;
using oldimages::Dive;
using oldimages::Event;
using oldimages::Sample;

namespace
{

// Builds samples without events from their depths in feet.
std::vector<Sample> samplesAt(std::initializer_list<int> depths)
{
    std::vector<Sample> samples;
    for (int d : depths)
        samples.push_back({d, {}});
    return samples;
}

// Six samples of 20 s, so 120 s in all, after a surface interval of 1 h 45 min. The tests
// overwrite only the fields they are about.
Dive squareDive(uint8_t number)
{
    Dive d;
    d.number = number;
    d.surfaceMinutes = 45;
    d.surfaceHours = 1;
    d.sampleRate = 20;
    d.samples = samplesAt({10, 40, 60, 60, 30, 5});
    return d;
}

} // namespace

TEST(TranslateLayout1, ReadsTheDeviceAndEachDiveBackwardsFromTheEnd)
{
    Device device;
    device.model = 20;
    device.version = 7;
    device.serial = {12, 3, 0x04, 0xD2}; // 12, 03, 1234
    device.personal = "Ann Diver";
    device.maxDepth = 131;
    device.maxTime = 55;
    device.maxDives = 42;
    device.systemInfo = 5;

    Dive first = squareDive(1);
    first.mode = 4; // altitude 1, personal 1
    first.startCylinder = 100;
    first.endCylinder = 40;
    first.maxDepthTemperature = 20;
    first.year = 89;
    first.month = 12;
    first.day = 31;
    first.hour = 23;
    first.minute = 30;
    Dive second = squareDive(2);
    second.mode = 8;                  // altitude 2, personal 2
    second.maxDepthTemperature = 200; // below zero: (200 - 256) x 1.8 + 32

    // The dives go in with the oldest first and must come out in that order, although the image is
    // read from its end.
    const Translation t = translate(1, oldimages::buildLayout1(device, {first, second}));
    ASSERT_FALSE(t.corrupt);
    ASSERT_EQ(t.queues.DLHQ.size(), 1u);
    const KVRDeviceRecord &dev = t.queues.DLHQ[0];
    EXPECT_STREQ(dev.SERIALNUMBER, "12031234");
    // Only the first nine characters are compared, as the field is longer than the name.
    EXPECT_EQ(std::string(dev.PERSONALDATA).substr(0, 9), "Ann Diver");
    EXPECT_EQ(Val(dev.DEVICEMODEL), 20);
    EXPECT_EQ(Val(dev.DEVICEVERSION), 7);
    EXPECT_EQ(Val(dev.HISMAXDEPTH), 131);
    EXPECT_EQ(Val(dev.HISMAXTIME), 55);
    EXPECT_EQ(Val(dev.HISMAXDIVES), 42);

    ASSERT_EQ(t.queues.DHQ.size(), 2u);
    const KVRDiveRecord &d1 = t.queues.DHQ[0];
    EXPECT_EQ(Val(d1.SYSID), 1);
    EXPECT_EQ(Val(d1.STARTOFDIVE.DIVENUMBER), 1);
    EXPECT_EQ(Val(d1.STARTOFDIVE.SURFTIMEMIN), 45);
    EXPECT_EQ(Val(d1.STARTOFDIVE.SURFTIMEHRS), 1);
    EXPECT_EQ(Val(d1.STARTOFDIVE.SAMPLERATE), 20);
    EXPECT_EQ(Val(d1.STARTOFDIVE.ALTITUDEMODE), 1);
    EXPECT_EQ(Val(d1.STARTOFDIVE.PERSONALSET), 1);
    // One unit of cylinder pressure is 29 psi: 100 gives 2900 here, and 40 gives 1160 at the end
    // of the dive.
    EXPECT_EQ(Val(d1.STARTOFDIVE.CYLINDERPRESSUREPSI), 2900);
    // Model 20 records no oxygen, RGBM or air temperature.
    EXPECT_EQ(Val(d1.STARTOFDIVE.O2PERCENT), 0);
    EXPECT_EQ(Val(d1.STARTOFDIVE.TEMPF), 0);
    EXPECT_EQ(Val(d1.STARTOFDIVE.DATE), dateSerial(2089, 12, 31)); // years below 90 are 20yy
    EXPECT_EQ(Val(d1.STARTOFDIVE.TIME), timeSerial(23, 30));
    EXPECT_EQ(Val(d1.ENDOFDIVE.CYLINDERPRESSUREPSI), 1160);
    // 20 degrees Celsius: 20 x 1.8 + 32 = 68.
    EXPECT_EQ(Val(d1.ENDOFDIVE.WATERTEMPATMAXDEPTHF), 68);
    EXPECT_EQ(Val(d1.ENDOFDIVE.WATERTEMPATENDF), 0);
    EXPECT_EQ(Val(d1.ENDOFDIVE.DIVETIMESEC), 6 * 20);
    EXPECT_EQ(Val(d1.MAXDEPTHFEET), 60);
    // The sum is 205, so the mean of the six samples is about 34.17 ft.
    EXPECT_FLOAT_EQ(Val(d1.MEANDEPTHFEET), (10 + 40 + 60 + 60 + 30 + 5) / 6.0f);
    EXPECT_EQ(depthsOfDive(t.queues, 1), (std::vector<int>{10, 40, 60, 60, 30, 5}));

    const KVRDiveRecord &d2 = t.queues.DHQ[1];
    EXPECT_EQ(Val(d2.SYSID), 2);
    EXPECT_EQ(Val(d2.STARTOFDIVE.ALTITUDEMODE), 2);
    EXPECT_EQ(Val(d2.STARTOFDIVE.PERSONALSET), 2);
    // The byte 200 is read as -56, and -56 x 1.8 + 32 = -68.8 is rounded to -69.
    EXPECT_EQ(Val(d2.ENDOFDIVE.WATERTEMPATMAXDEPTHF), -69);
    // Sample numbers run on over the dives; segment numbers restart per dive.
    EXPECT_EQ(t.queues.DPQ.size(), 12u);
    // The first dive has six samples, so index 6 is the first sample of the second dive. Its
    // number goes on to 7 while its segment number is 1 again.
    EXPECT_EQ(Val(t.queues.DPQ[6].SYSID), 7);
    EXPECT_EQ(Val(t.queues.DPQ[6].SEGMENTNUMBER), 1);
    EXPECT_EQ(Val(t.queues.DPQ[6].DHQSYSID), 2);
}

TEST(TranslateLayout34, ReadsOxygenTemperaturesTransmitterAndRgbmByTheModeByte)
{
    Device device;
    device.model = 11;
    device.version = 3;
    device.serial = {7, 15, 100, 9};
    // Used only by the dive whose mode byte asks for the device's setting: 8 becomes 80 percent
    // there, and the other dive gets 100.
    device.rgbmDevice = 8;
    device.systemInfo = 0;

    Dive nitrox = squareDive(3);
    nitrox.mode = 0x50 | 1; // device mode 1, RGBM from the device, altitude 1, personal 0
    nitrox.o2 = 32;
    nitrox.rgbm = 77;
    nitrox.airTemperature = 25;
    nitrox.maxDepthTemperature = 18;
    nitrox.endTemperature = 20;
    nitrox.startCylinder = 180; // 5220 psi: within the transmitter's range
    nitrox.endCylinder = 60;
    nitrox.olf = 0x99; // MAXOLF (0x99 x 2) mod 256, bit 7 set: not critical
    nitrox.year = 90;
    Dive noTransmitter = squareDive(4);
    noTransmitter.startCylinder = 181; // 5250 psi: no transmitter
    noTransmitter.endCylinder = 70;
    // Bit 7 is clear here, which marks the dive as critical, the opposite of the first dive's
    // 0x99.
    noTransmitter.olf = 0x10;

    const Translation t = translate(4, oldimages::buildLayout34(device, {nitrox, noTransmitter}));
    ASSERT_FALSE(t.corrupt);
    // The last two bytes are joined as decimal digits, 100 and 09 giving 10009. Taken as one
    // 16-bit number, the way layout 1 does it, they would give 25609.
    EXPECT_STREQ(t.queues.DLHQ[0].SERIALNUMBER, "071510009");
    ASSERT_EQ(t.queues.DHQ.size(), 2u);
    const KVRDiveRecord &a = t.queues.DHQ[0];
    EXPECT_EQ(Val(a.STARTOFDIVE.O2PERCENT), 32);
    EXPECT_EQ(Val(a.STARTOFDIVE.RGBMDATA), 77);
    EXPECT_EQ(Val(a.STARTOFDIVE.TEMPF), 77);
    EXPECT_EQ(Val(a.STARTOFDIVE.DEVICEMODE), 1);
    EXPECT_EQ(Val(a.STARTOFDIVE.RGBMADJPCT), 80);
    EXPECT_EQ(Val(a.STARTOFDIVE.ALTITUDEMODE), 1);
    EXPECT_EQ(Val(a.STARTOFDIVE.HPTRANSMITTERENABLED), 1);
    // 180 x 29 = 5220 is the highest value accepted in this test; one unit more counts as no
    // transmitter and gives 0.
    EXPECT_EQ(Val(a.STARTOFDIVE.CYLINDERPRESSUREPSI), 5220);
    EXPECT_EQ(Val(a.STARTOFDIVE.DATE), dateSerial(1990, 3, 5));
    // 18 x 1.8 + 32 = 64.4, rounded to 64.
    EXPECT_EQ(Val(a.ENDOFDIVE.WATERTEMPATMAXDEPTHF), 64);
    EXPECT_EQ(Val(a.ENDOFDIVE.WATERTEMPATENDF), 68);
    EXPECT_EQ(Val(a.ENDOFDIVE.CYLINDERPRESSUREPSI), 1740);
    EXPECT_EQ(Val(a.ENDOFDIVE.MAXOLF), 0x32);
    EXPECT_EQ(Val(a.ENDOFDIVE.CNSCRITICAL), 0);

    const KVRDiveRecord &b = t.queues.DHQ[1];
    EXPECT_EQ(Val(b.STARTOFDIVE.RGBMADJPCT), 100);
    EXPECT_EQ(Val(b.STARTOFDIVE.HPTRANSMITTERENABLED), 0);
    EXPECT_EQ(Val(b.STARTOFDIVE.CYLINDERPRESSUREPSI), 0);
    // Without a start pressure the end pressure is 0 as well.
    EXPECT_EQ(Val(b.ENDOFDIVE.CYLINDERPRESSUREPSI), 0);
    EXPECT_EQ(Val(b.ENDOFDIVE.CNSCRITICAL), 1);
}

TEST(TranslateLayout2, ReadsTheRingForwardsWithBcdDatesAndTheModelOfEachDive)
{
    Device device;
    device.version = 2;
    device.serial = {0xAB, 0x01, 0xFE};
    // The device starts as model 251. The second dive changes that, so the test can tell the model
    // of the system byte from the one the dives leave behind.
    device.systemInfo = 0x10 | 0x40; // model 251, altitude 2
    device.maxDepth = 300;

    Dive air = squareDive(1);
    air.mode = 0x20; // altitude 1
    air.startCylinder = 100;
    air.endCylinder = 50;
    air.maxDepthTemperature = 60; // (60 - 40) x 1.8 + 32
    air.year = 84;
    air.month = 11;
    air.day = 30;
    air.hour = 9;
    air.minute = 5;
    Dive nitrox = squareDive(2);
    nitrox.mode = 0x80; // the dive turns the device into model 252
    // A value outside the range is reported as 255 and is not forced to the nearest limit.
    nitrox.o2 = 20;     // outside 21..50
    nitrox.olf = 0x05;

    const Translation t = translate(2, oldimages::buildLayout2(device, {air, nitrox}));
    ASSERT_FALSE(t.corrupt);
    EXPECT_STREQ(t.queues.DLHQ[0].SERIALNUMBER, "AB01FE");
    EXPECT_EQ(Val(t.queues.DLHQ[0].HISMAXDEPTH), 300);
    // The device record is rewritten with the model the dives left.
    EXPECT_EQ(Val(t.queues.DLHQ[0].DEVICEMODEL), 252);
    ASSERT_EQ(t.queues.DHQ.size(), 2u);
    const KVRDiveRecord &a = t.queues.DHQ[0];
    EXPECT_EQ(Val(a.STARTOFDIVE.ALTITUDEMODE), 1);
    EXPECT_EQ(Val(a.STARTOFDIVE.CYLINDERPRESSUREPSI), 2900);
    EXPECT_EQ(Val(a.STARTOFDIVE.DATE), dateSerial(2084, 11, 30)); // BCD 84 is below 85
    EXPECT_EQ(Val(a.STARTOFDIVE.TIME), timeSerial(9, 5));
    // This layout stores temperatures 40 degrees too high, so 60 stands for 20 degrees Celsius,
    // which is 68 degrees Fahrenheit.
    EXPECT_EQ(Val(a.ENDOFDIVE.WATERTEMPATMAXDEPTHF), 68);
    EXPECT_EQ(Val(a.ENDOFDIVE.CYLINDERPRESSUREPSI), 1450);
    // The first dive is still one of model 251, and its exposure value comes out as 0.
    EXPECT_EQ(Val(a.ENDOFDIVE.MAXOLF), 0);
    EXPECT_EQ(depthsOfDive(t.queues, 1), (std::vector<int>{10, 40, 60, 60, 30, 5}));

    const KVRDiveRecord &b = t.queues.DHQ[1];
    EXPECT_EQ(Val(b.STARTOFDIVE.O2PERCENT), 255);
    // No cylinder pressure was set for this dive, so both its start and its end pressure are 0.
    EXPECT_EQ(Val(b.STARTOFDIVE.CYLINDERPRESSUREPSI), 0);
    EXPECT_EQ(Val(b.ENDOFDIVE.CYLINDERPRESSUREPSI), 0);
    // 0x05 is doubled to 10. Its bit 7 is clear, so the dive counts as critical.
    EXPECT_EQ(Val(b.ENDOFDIVE.MAXOLF), 10);
    EXPECT_EQ(Val(b.ENDOFDIVE.CNSCRITICAL), 1);
}

TEST(TranslateLayout2, TakesTheModelOfTheSystemByte)
{
    struct Case {
        uint8_t systemInfo;
        uint16_t model;
        uint8_t altitude;
    };
    // With bit 0x10 clear the model is 253, as for 0x00 and 0x60. With it set, bit 0x80 decides
    // between 251 for 0x10 and 252 for 0x90.
    for (const Case c : {Case{0x00, 253, 0}, Case{0x10, 251, 0}, Case{0x90, 252, 0}, Case{0x60, 253, 2}}) {
        Device device;
        device.systemInfo = c.systemInfo;
        // A dive's mode byte can change the model too, as the test before shows, so this dive
        // leaves its mode at the default.
        const Translation t = translate(2, oldimages::buildLayout2(device, {squareDive(1)}));
        ASSERT_EQ(t.queues.DHQ.size(), 1u);
        EXPECT_EQ(Val(t.queues.DLHQ[0].DEVICEMODEL), c.model) << int(c.systemInfo);
    }
}

TEST(TranslateLayout0, WalksTheRingFromItsWriteAddress)
{
    Device device;
    device.serial = {0x0A, 0xBC, 0x01};
    device.maxDives = 17;
    device.maxTime = 61;
    // 301 is 2 x 150 + 1, so a reader that ignored the extra bit would return 300.
    device.maxDepth = 301; // odd: bit 7 of byte 6 carries the lowest bit
    device.altitude = 2;

    Dive deep;
    deep.number = 5;
    deep.surfaceMinutes = 30;
    // The second change is more than one byte can hold in this layout, so the walk has to read two
    // bytes as one sample and still find the next one.
    deep.samples = samplesAt({20, 160, 100, 0}); // +20, +140 (two bytes), -60, -100
    deep.adjust = 0x23;                          // three minutes more
    Dive shortDive;
    shortDive.number = 6;
    shortDive.samples = samplesAt({6});
    shortDive.adjust = 0x12; // at most one sample: only the two minutes count

    // Runs once with a partly used ring and once with a full one, as the walk from the write
    // address has to find the oldest dive in both.
    for (const bool full : {false, true}) {
        const oldimages::Layout0Image image = oldimages::buildLayout0(device, {deep, shortDive}, full);
        if (full) {
            EXPECT_EQ(image.bytes.size(), 255u);
        }
        const Translation t = translate(0, image.bytes);
        ASSERT_FALSE(t.corrupt);
        const KVRDeviceRecord &dev = t.queues.DLHQ[0];
        EXPECT_STREQ(dev.SERIALNUMBER, "0ABC01");
        EXPECT_EQ(Val(dev.DEVICEMODEL), 254);
        EXPECT_EQ(Val(dev.HISMAXDIVES), 17);
        EXPECT_EQ(Val(dev.HISMAXTIME), 61);
        EXPECT_EQ(Val(dev.HISMAXDEPTH), 301);
        // The builder says whether the unused rest of the ring reads as one more dive. It comes
        // after the real ones, so indexes 0 and 1 hold in either case.
        ASSERT_EQ(t.queues.DHQ.size(), image.fillerDive ? 3u : 2u);
        const KVRDiveRecord &a = t.queues.DHQ[0];
        EXPECT_EQ(Val(a.STARTOFDIVE.DIVENUMBER), 5);
        EXPECT_EQ(Val(a.STARTOFDIVE.SURFTIMEMIN), 30);
        // The interval is fixed at 180 s in this layout and is not taken from the dive.
        EXPECT_EQ(Val(a.STARTOFDIVE.SAMPLERATE), 180);
        EXPECT_EQ(Val(a.STARTOFDIVE.ALTITUDEMODE), 2);
        // 255 and the date 0 stand for values this layout does not record.
        EXPECT_EQ(Val(a.STARTOFDIVE.PERSONALSET), 255);
        EXPECT_EQ(Val(a.STARTOFDIVE.DATE), 0);
        EXPECT_EQ(depthsOfDive(t.queues, 1), (std::vector<int>{20, 160, 100, 0}));
        EXPECT_EQ(Val(a.ENDOFDIVE.VRNDIVETIMEADJBYTE), 0x23);
        // The low digit of 0x23 gives the extra minutes: 720 s of samples + 180 s = 900 s.
        EXPECT_EQ(Val(a.ENDOFDIVE.DIVETIMESEC), 4 * 180 + 3 * 60);
        // With a single sample its 180 s are left out, so 0x12 gives just the two minutes, 120 s
        // and not 300.
        EXPECT_EQ(Val(t.queues.DHQ[1].ENDOFDIVE.DIVETIMESEC), 2 * 60);
    }
}

// Read backwards from the write address, the ring first holds the end of the dive being overwritten: its
// 0x80 and its end byte (7 here, a value no header field of the oldest dive has). Every header field of
// the oldest dive differs from its neighbours, so a walk that started one byte off would shift them all.
TEST(TranslateLayout0, TheOldestDiveStartsBehindTheEndByteOfTheDiveBeingOverwritten)
{
    Device device;
    device.overwrittenDiveEnd = 0x07;
    Dive oldest;
    oldest.surfaceMinutes = 17;
    oldest.surfaceHours = 2;
    oldest.number = 9;
    oldest.samples = samplesAt({33, 66, 40, 12});
    oldest.adjust = 0x04; // four minutes more
    Dive newer;
    newer.surfaceMinutes = 50;
    newer.surfaceHours = 1;
    newer.number = 10;
    newer.samples = samplesAt({25, 5});
    newer.adjust = 0x01;

    // Both ring states matter, since the bytes met first from the write address are not the same
    // in a full ring and in a partly used one.
    for (const bool full : {false, true}) {
        const oldimages::Layout0Image image = oldimages::buildLayout0(device, {oldest, newer}, full);
        const Translation t = translate(0, image.bytes);
        ASSERT_FALSE(t.corrupt) << full;
        ASSERT_EQ(t.queues.DHQ.size(), image.fillerDive ? 3u : 2u) << full;
        const KVRDiveRecord &a = t.queues.DHQ[0];
        EXPECT_EQ(Val(a.STARTOFDIVE.SURFTIMEMIN), 17) << full;
        EXPECT_EQ(Val(a.STARTOFDIVE.SURFTIMEHRS), 2) << full;
        EXPECT_EQ(Val(a.STARTOFDIVE.DIVENUMBER), 9) << full;
        EXPECT_EQ(depthsOfDive(t.queues, 1), (std::vector<int>{33, 66, 40, 12})) << full;
        EXPECT_EQ(Val(a.MAXDEPTHFEET), 66) << full;
        EXPECT_EQ(Val(a.ENDOFDIVE.VRNDIVETIMEADJBYTE), 0x04) << full;
        // 720 s for the four samples and 240 s for the adjustment make 960 s.
        EXPECT_EQ(Val(a.ENDOFDIVE.DIVETIMESEC), 4 * 180 + 4 * 60) << full;
        const KVRDiveRecord &b = t.queues.DHQ[1];
        EXPECT_EQ(Val(b.STARTOFDIVE.SURFTIMEMIN), 50) << full;
        EXPECT_EQ(Val(b.STARTOFDIVE.SURFTIMEHRS), 1) << full;
        EXPECT_EQ(Val(b.STARTOFDIVE.DIVENUMBER), 10) << full;
        EXPECT_EQ(depthsOfDive(t.queues, 2), (std::vector<int>{25, 5})) << full;
        // Two samples and one minute: 360 + 60 = 420 s. More than one sample, so here the samples
        // count.
        EXPECT_EQ(Val(b.ENDOFDIVE.DIVETIMESEC), 2 * 180 + 60) << full;
    }
}

TEST(TranslateProfile, QueuesEventsForTheNextSampleAndClampsDepthAtTheSurface)
{
    Device device;
    device.model = 10; // the wide event band 0x79..0x87, with values after 0x87
    Dive dive;
    // The last change (-100 from 30 ft) would climb past the surface.
    dive.samples = {{10, {{0x7A, 0}, {0x87, 32}}}, {30, {}}, {-70, {{0x81, 0}}}};
    dive.trailingEvents = {{0x7F, 0}};

    const Translation t = translate(3, oldimages::buildLayout34(device, {dive}));
    // The changes are +10, +20 and -100. The last one would lead to -70 ft and is stopped at 0.
    EXPECT_EQ(depthsOfDive(t.queues, 1), (std::vector<int>{10, 30, 0}));
    // Two events before the first sample, one before the third and one after it. The value behind
    // 0x87 must not be taken for a depth change, or the depths above would be wrong.
    ASSERT_EQ(t.queues.DAQ.size(), 4u);
    EXPECT_EQ(Val(t.queues.DAQ[0].DPQSYSID), 1);
    EXPECT_EQ(Val(t.queues.DAQ[0].ALARM), 0x7A);
    EXPECT_EQ(Val(t.queues.DAQ[1].ALARM), 0x87);
    EXPECT_EQ(Val(t.queues.DAQ[1].VALUE), 32);
    // The events queued before the first sample went to sample 1; this one was read after sample 2
    // and waits for sample 3.
    EXPECT_EQ(Val(t.queues.DAQ[2].DPQSYSID), 3);
    // An event after the last sample belongs to it.
    EXPECT_EQ(Val(t.queues.DAQ[3].DPQSYSID), 3);
    EXPECT_EQ(Val(t.queues.DAQ[3].ALARM), 0x7F);
}

TEST(TranslateProfile, ADiveWithoutSamplesHasNoDepthsAndKeepsItsEventsOffOtherDives)
{
    Device device;
    device.model = 10;
    Dive empty;
    empty.number = 2;
    // An event with no sample of its own dive to belong to.
    empty.trailingEvents = {{0x7D, 0}};
    const Translation t = translate(3, oldimages::buildLayout34(device, {squareDive(1), empty}));
    ASSERT_EQ(t.queues.DHQ.size(), 2u);
    EXPECT_EQ(Val(t.queues.DHQ[1].MAXDEPTHFEET), 0);
    // The mean of no samples must be 0 and not the result of a division by zero.
    EXPECT_EQ(Val(t.queues.DHQ[1].MEANDEPTHFEET), 0.0f);
    EXPECT_EQ(Val(t.queues.DHQ[1].ENDOFDIVE.DIVETIMESEC), 0);
    ASSERT_EQ(t.queues.DAQ.size(), 1u);
    // 0 refers to no sample, since sample numbers begin at 1. The last sample before this event is
    // number 6 of the other dive and must not receive it.
    EXPECT_EQ(Val(t.queues.DAQ[0].DPQSYSID), 0);
}

TEST(TranslateProfile, Model254ReadsTwoByteDepthChanges)
{
    Device device;
    Dive dive;
    // The second depth is -3 ft on purpose: the change from 132 is then -135, just beyond what one
    // byte takes in this model.
    dive.samples = samplesAt({125 + 7, 125 + 7 - 125 - 10});
    const std::vector<uint8_t> profile = oldimages::profileBytes(dive, 254);
    // 0x7D is +125 and is followed by the remaining 7. 0x83 is -125 as a signed byte and is
    // followed by -10, stored as 246. 0x80 ends the dive.
    EXPECT_EQ(profile, (std::vector<uint8_t>{0x7D, 7, 0x83, 256 - 10, 0x80}));
    const Translation t = translate(0, oldimages::buildLayout0(device, {dive}).bytes);
    // 132 - 135 = -3 is stopped at the surface and read back as 0.
    EXPECT_EQ(depthsOfDive(t.queues, 1), (std::vector<int>{132, 0}));
}

// Images too short for their layout's header, or whose write address points outside the ring, are
// refused; no image makes the walk read past its data or run for ever.
TEST(TranslateDamage, ShortAndDamagedImagesAreRefused)
{
    Device device;
    device.model = 10;
    struct Case {
        const char *what;
        int dctype;
        std::vector<uint8_t> image;
    };
    // The whole images are valid before one byte is changed, so the refusal can come only from the
    // write address. In layout 0 it is byte 23.
    std::vector<uint8_t> badTail = oldimages::buildLayout0(device, {squareDive(1)}).bytes;
    badTail[23] = 20; // inside the header
    std::vector<uint8_t> pastEnd = oldimages::buildLayout0(device, {squareDive(1)}).bytes;
    pastEnd[23] = 255; // behind the image's end
    std::vector<uint8_t> wideRing = oldimages::buildLayout2(device, {squareDive(1)});
    wideRing[7] = 0x7F; // a write address far larger than the ring
    const std::vector<Case> cases{
        {"layout 0 header cut", 0, std::vector<uint8_t>(30, 1)},
        {"layout 1 header cut", 1, std::vector<uint8_t>(53, 1)},
        {"layout 2 without ring", 2, std::vector<uint8_t>(257, 1)},
        {"layout 3 header cut", 3, std::vector<uint8_t>(75, 1)},
        {"layout 0 tail in header", 0, badTail},
        {"layout 0 tail past end", 0, pastEnd},
        {"layout 2 write address", 2, wideRing},
    };
    // The message names the case, because the loop goes on after a failure and several cases share
    // a layout.
    for (const Case &c : cases) {
        const Translation t = translate(c.dctype, c.image);
        EXPECT_TRUE(t.corrupt) << c.what;
    }
}

TEST(TranslateDamage, EveryCutAndEveryFlippedByteStaysInsideTheImage)
{
    Device device;
    device.model = 10;
    Dive dive = squareDive(1);
    // Puts an event with a value byte into the profile, so that cuts and changed bytes also fall
    // between an event and its value.
    dive.samples.front().events = {{0x87, 40}};
    const std::vector<std::pair<int, std::vector<uint8_t>>> images{
        {0, oldimages::buildLayout0(device, {dive, dive}, true).bytes},
        {1, oldimages::buildLayout1(device, {dive, dive})},
        {2, oldimages::buildLayout2(device, {dive, dive})},
        {4, oldimages::buildLayout34(device, {dive, dive})},
    };
    for (const auto &[dctype, image] : images) {
        // Each shorter length from one byte up to one byte less than the whole, so a cut falls at
        // every position of the header, the ring and the profiles.
        for (size_t cut = 1; cut < image.size(); ++cut) {
            const Translation t = translate(dctype, {image.begin(), image.begin() + static_cast<long>(cut)});
            // A cut image either is refused or gives dives whose samples all belong to a dive.
            for (const KVRSampleRecord &s : t.queues.DPQ)
                EXPECT_LE(Val(s.DHQSYSID), t.queues.DHQ.size());
        }
        for (size_t at = 0; at < image.size(); ++at) {
            // 0x80 ends a dive and 0x87 announces a value byte, so these two move the borders of
            // dives and events. 0x00 and 0xFF are the extremes for lengths and addresses.
            for (const uint8_t value :
                 {uint8_t{0x00}, uint8_t{0x80}, uint8_t{0x82}, uint8_t{0x87}, uint8_t{0xFF}}) {
                std::vector<uint8_t> damaged = image;
                damaged[at] = value;
                // The result is not looked at, since a changed byte may still give a readable
                // image. What counts is that the call returns.
                translate(dctype, damaged);
            }
        }
    }
}
