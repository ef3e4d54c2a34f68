// From the instrument to the logbook's files: an emulated instrument of each family holds a memory built
// from known dives, the transfer writes its image, and the translation's dump and DL7 give the dives back.
#include "KvrTranslateExports.h"
#include "OldImageBuilder.h"
#include "OldInstruments.h"
#include "TransferFixture.h"
#include "TranslateTestSupport.h"

#include <cstring>

using namespace translate_test;
using oldfamilies::Bytes;

namespace
{

// Counted from 0 for the transfer block, while the emulated instruments count from 1 and therefore
// get Port + 1.
constexpr int Port = 2; // COM3

struct PlannedDive {
    int number;
    std::vector<int> depths;
};

// Turns the plan into dives for the image builder. The first dive needs at least two samples,
// because the event is put on its second one without a check.
std::vector<oldimages::Dive> divesOf(const std::vector<PlannedDive> &planned, bool wideBand)
{
    std::vector<oldimages::Dive> dives;
    int minute = 0;
    for (const PlannedDive &dive : planned) {
        oldimages::Dive d;
        d.number = static_cast<uint8_t>(dive.number);
        d.sampleRate = 20;
        // The dives start at minutes 7, 14 and 21, so a mixed-up order would show in the start
        // times too.
        d.minute = minute += 7;
        for (int depth : dive.depths)
            d.samples.push_back({depth, {}});
        dives.push_back(d);
    }
    // An event on the first dive's second sample: a gas change where the model's band has one.
    dives.front().samples[1].events = {wideBand ? oldimages::Event{0x87, 32} : oldimages::Event{0x7F, 0}};
    return dives;
}

const std::vector<PlannedDive> Planned{{1, {10, 30, 60, 66, 40, 12}}, {2, {5, 25, 20, 3}}, {3, {15, 45, 15}}};

// Takes the bytes from the first position up to but not including the second.
Bytes slice(const Bytes &image, size_t from, size_t to)
{
    return Bytes(image.begin() + static_cast<long>(from), image.begin() + static_cast<long>(to));
}

class RoundTrip : public transfertest::TransferFixture, public testing::WithParamInterface<int>
{
protected:
    int32_t transfer(int family)
    {
        // Must exist while the transfer runs, so it is made before the call and lives until the
        // function returns.
        transfertest::WindowDriver driver;
        const KVRTransferBlock block = transfertest::transferBlock(family, Port, imagePath());
        return KVRTransferProMem(&block);
    }

    int32_t translate(int family, int mode, const std::string &out)
    {
        const KVRTranslateBlock block = blockFor(family, mode, "PROFILE.CVN", out);
        return KVRTranslateProfMem(&block);
    }

    // Runs the instrument of the family on the image and checks that the transfer writes it unchanged.
    void transferImage(int family, const Bytes &image)
    {
        if (family == 0) {
            oldfamilies::EchoInstrument instrument(Port + 1);
            instrument.setMemory(image);
            ASSERT_EQ(transfer(family), 0);
        } else if (family == 2) {
            oldfamilies::ImageInstrument instrument(Port + 1);
            // The instrument holds all but the image's last byte, yet the written file is compared
            // with the whole image. The transfer has to supply that byte itself.
            instrument.setMemory(slice(image, 0, image.size() - 1));
            ASSERT_EQ(transfer(family), 0);
        } else {
            oldfamilies::PacketInstrument instrument(Port + 1, family);
            instrument.loadImage(image);
            ASSERT_EQ(transfer(family), 0);
        }
        // A fatal assertion leaves only this helper, so the test wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(imageBytes(), image);
    }
};

Bytes imageOf(int family, const std::vector<oldimages::Dive> &dives)
{
    oldimages::Device device;
    device.serial = {1, 2, 3, 4};
    device.personal = "Ann Diver";
    return oldimages::buildFamilyImage(family, device, dives);
}

} // namespace

TEST_P(RoundTrip, TheDumpAndDl7GiveBackTheDivesTheInstrumentHeld)
{
    const int family = GetParam();
    const std::vector<oldimages::Dive> dives = divesOf(Planned, family >= 3);
    ASSERT_NO_FATAL_FAILURE(transferImage(family, imageOf(family, dives)));

    ASSERT_EQ(translate(family, 2, "varvikdevice.txt"), 0);
    std::vector<std::vector<std::string>> dumpDives;
    std::vector<std::vector<int>> depths;
    std::vector<std::string> events;
    // The first field tells the kind of line: 20 a dive, 30 a sample, 40 an event. Samples carry
    // over to the dive line read last, so a dive line must come before its samples.
    for (const std::string &line : splitAt(readFile(folder() / "varvikdevice.txt"), "\r\n")) {
        const std::vector<std::string> f = fieldsOf(line, ',');
        if (f[0] == "20") {
            EXPECT_EQ(f.size(), 25u);
            dumpDives.push_back(f);
            depths.emplace_back();
        } else if (f[0] == "30") {
            depths.back().push_back(std::stoi(f[2]));
        } else if (f[0] == "40") {
            events.push_back(line);
        }
    }
    // The ring of family 0 keeps an extra dive for its unused remainder.
    ASSERT_GE(dumpDives.size(), Planned.size());
    for (size_t i = 0; i < Planned.size(); ++i) {
        EXPECT_EQ(std::stoi(dumpDives[i][3]), Planned[i].number) << i;
        EXPECT_EQ(depths[i], Planned[i].depths) << i;
        // Family 0 has a fixed interval of 180 s, whatever the plan's 20 s say. The first dive's
        // six samples last 1080 s there and 120 s in the other families.
        const int rate = family == 0 ? 180 : 20;
        EXPECT_EQ(std::stoi(dumpDives[i][24]), static_cast<int>(Planned[i].depths.size()) * rate) << i;
        // Family 0 keeps no date or time. For the others the three dives start at 1407, 1414 and
        // 1421.
        if (family != 0) {
            EXPECT_EQ(dumpDives[i][12], "20010305");
            EXPECT_EQ(std::stoi(dumpDives[i][13]), 1400 + 7 * static_cast<int>(i + 1));
        }
    }
    // Events are written in decimal: 0x87 is 135, with the value 32, and 0x7F is 127.
    EXPECT_EQ(events, (std::vector<std::string>{family >= 3 ? "40,135,32" : "40,127,0"}));

    ASSERT_EQ(translate(family, 1, "dives.zxu"), 0);
    const std::vector<std::string> segments = splitAt(readFile(folder() / "dives.zxu"), "\r");
    size_t samples = 0;
    size_t headers = 0;
    for (const std::string &s : segments) {
        headers += s.starts_with("ZDH|");
        samples += s.starts_with("|");
    }
    EXPECT_EQ(headers, dumpDives.size());
    // Summed over the dives of the dump and not over the plan, so that the samples of family 0's
    // extra dive are counted as well.
    size_t expected = 0;
    for (const auto &d : depths)
        expected += d.size();
    EXPECT_EQ(samples, expected);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, RoundTrip, testing::Values(0, 1, 2, 3, 4));
