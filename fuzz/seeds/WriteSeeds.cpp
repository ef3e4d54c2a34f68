// Writes the seed corpora of the fuzz targets from what the tests build: the emulators' memory images and
// their replies to each target's exchange, the older layouts' images, a logbook of the previous version,
// the XML message of the fixture dive, and a few INI files. Run by hand after a format changes:
//     build-fuzz/fuzz/write_fuzz_seeds fuzz/corpus
#include "FuzzInput.h"
#include "ScriptedPeer.h"
#include "csp/CspExchange.h"
#include "tarn/TarnExchange.h"

#include "DeviceTestSupport.h"
#include "DiveLogFixture.h"
#include "LegacyLogbookBuilder.h"
#include "OldImageBuilder.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "datastore/DiveLogXml.h"

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace
{

// The corpus folder, set by main before the first seed function runs; save puts each target's
// folder under it.
fs::path s_root;

// Replaces a seed of the same name, so a second run refreshes the corpus. Binary mode keeps line
// ends and image bytes as they are.
void save(const std::string &target, const std::string &name, const std::vector<std::uint8_t> &bytes)
{
    const fs::path dir = s_root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The emulator's erased memory needs no place in a seed: the target erases what the seed leaves out.
std::vector<std::uint8_t> withoutErasedTail(std::vector<std::uint8_t> image)
{
    // Only the tail goes: 01 FF 02 FF FF becomes 01 FF 02. An image of nothing but FF ends up
    // empty, which is why empty() is asked before back().
    while (!image.empty() && image.back() == 0xFF)
        image.pop_back();
    return image;
}

// Each seed is made by running the real exchange against the emulator, with settings and replies
// gathered in one FuzzOutput.
void cspSeeds()
{
    using qzfuzz::CspOperation;
    const std::vector<std::uint8_t> image = devtest::nemboLog(14, devtest::nemboDives(2, 6)).image();
    struct Seed {
        const char *name;
        qzfuzz::CspSettings settings;
    };
    qzfuzz::CspSettings identify;
    identify.operations = {{CspOperation::Command, 0, 4, 0x0F}, {CspOperation::ReadMemory, 35, 4, 0}};
    // The second read starts at 410, just where the first one ended, so the caching protocol is
    // asked for neighbouring ranges.
    qzfuzz::CspSettings walk;
    walk.caching = true;
    walk.readChunk = 255;
    walk.operations = {{CspOperation::ReadMemory, 400, 10, 0}, {CspOperation::ReadMemory, 410, 700, 0}};
    // Forty bytes from 0xFFF0 pass 0x10000 after the first 16, so the address needs its third byte
    // on the way.
    qzfuzz::CspSettings across;
    across.readChunk = 40;
    across.writeChunk = 40;
    across.operations = {{CspOperation::ReadMemory, 0xFFF0, 40, 0},
                         {CspOperation::WriteMemory, 350, 40, 0},
                         {CspOperation::Command, 0, 0, 0x0B}};
    for (const Seed &seed : {Seed{"identify", identify}, Seed{"walk", walk}, Seed{"across-64k", across}}) {
        // A fresh emulator for each seed, so the memory write in one does not show in the next.
        NemboTest::NemboEmulator emulator(14, image);
        qzfuzz::FuzzOutput out;
        // The settings must go out before the exchange runs: the peer appends its replies to the
        // same output, and the target reads the settings first.
        seed.settings.write(out);
        qzfuzz::RecordingPeer<NemboTest::NemboEmulator> peer(emulator, out);
        qzfuzz::runCspExchange(seed.settings, peer);
        save("csp_exchange", seed.name, out.data());
    }
}

void nemboSeeds()
{
    // The lead byte is the target's choice of model and checksum. The choices used here are below
    // 0x80, which selects the plain cable and its checksum. The model it picks must have the code
    // the image was built for.
    const auto seed = [](const char *name, std::uint8_t choice, const std::vector<std::uint8_t> &image) {
        std::vector<std::uint8_t> bytes{choice};
        const std::vector<std::uint8_t> kept = withoutErasedTail(image);
        bytes.insert(bytes.end(), kept.begin(), kept.end());
        save("nembo_log", name, bytes);
    };
    // NEMBO_MODELS: index 0 is code 14, index 4 code 18 (the free-diving model).
    seed("nembo9-two-dives", 0, devtest::nemboLog(14, devtest::nemboDives(2, 8)).image());
    seed("nembo4-one-dive", 4, devtest::nemboLog(18, devtest::nemboDives(1, 8)).image());
    seed("empty-log", 0, devtest::nemboLog(14, {}).image());
    // Built block by block to get kinds of block beside the samples into one entry. The blocks
    // belong between beginEntry and endEntry, and the other kinds stand between two sample blocks,
    // so a reader meets them in mid-profile.
    NemboTest::NemboRingBuilder events(14);
    const devtest::NemboDive dive = devtest::nemboDives(1, 4)[0];
    events.beginEntry();
    events.headerBlock(devtest::nemboHeaderBytes(dive, 14), {{'d', 0, 6 << 2}, {'h', 0, 2 << 2}, {'t', 0, 0}},
                       7, NemboTest::Ring::MAGIC);
    events.sampleBlock(0, dive.samples);
    events.stateBlock(2, 1);
    events.alarmBlock(5, 2);
    events.bookmarkBlock(1, 3, 90);
    events.gasBlock(50, 2);
    events.sampleBlock(4, dive.samples);
    events.endEntry();
    seed("every-block", 0, events.image());
}

void tarnSeeds()
{
    // The lead byte 0 and the model come first, then the replies recorded while runTarnDownload
    // runs. The emulator needs its profiles before that, as its answers are what is recorded.
    const auto download = [](const char *name, std::uint8_t model, std::size_t dives) {
        TarnTest::TarnEmulator emulator(model);
        std::vector<TarnTest::Bytes> profiles;
        for (const TarnTest::TarnDive &dive : devtest::tarnDives(dives))
            profiles.push_back(TarnTest::tarnProfileBytes(dive));
        emulator.setProfiles(profiles);
        qzfuzz::FuzzOutput out;
        out.byte(0);
        out.byte(model);
        qzfuzz::RecordingPeer<TarnTest::TarnEmulator> peer(emulator, out);
        qzfuzz::runTarnDownload(model, peer);
        save("tarn_profiles", name, out.data());
    };
    download("download-three", 12, 3);
    // The profile list stays empty here, which records the answers of an instrument without dives.
    download("download-none", 5, 0);
    // A seed with lead byte 1 holds the profile bytes themselves, with no exchange and so no reply
    // lengths. The 16 and 6 in its head are the values the profile is built with and must change
    // together with them.
    const TarnTest::TarnDive dive = devtest::tarnDives(2)[1];
    qzfuzz::FuzzOutput parse;
    parse.byte(1);
    parse.byte(16);
    parse.byte(6);
    parse.byte(10);
    parse.bytes(TarnTest::tarnProfileBytes(dive, 16, 6));
    save("tarn_profiles", "parse-one", parse.data());
}

void xmlSeeds()
{
    // The message is stored as it is built, with no lead byte.
    const auto seed = [](const char *name, const FixtureDive &dive) {
        const QByteArray bytes = DiveLogXml::Build(dive.log, MergedRows(dive));
        save("divelog_xml", name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    };
    seed("fixture-dive", MakeFixtureDive(6));
    seed("no-samples", MakeFixtureDive(0));
}

void topSpeedSeeds()
{
    tpstest::LegacyLogbookBuilder::Options options;
    options.notesAsMemo = true;
    options.kits = options.kitContents = options.gearBag = false;
    tpstest::LegacyLogbookBuilder logbook("2.1", options);
    // A reference to the row inside the logbook, so what is set through it reaches build(), which
    // must come last.
    tpstest::Row &dive = logbook.dive(1);
    dive.set("DIVENUMBER", 12).set("DIVETIMESEC", 2700).setText("LOCATION", "Red Sea");
    dive.setDecimal("MAXDEPTHFEET", "98.45").set("TIMEOFDAY", 100);
    logbook.setNotes(dive, "Two\r\nlines");
    logbook.profile(1, 1, 1).setDecimal("DEPTHFEET", "33.35").set("ALARMS", 4);
    logbook.profile(2, 1, 2).setDecimal("DEPTHFEET", "40");
    logbook.gasChange(1, 2, 32);
    save("topspeed", "previous-logbook", logbook.build());
}

// One device serves all the seeds and is altered between them, so their order matters: model 20
// holds for layouts 0 to 2 and 30 for 3 and 4, and systemInfo stays 251 from layout 2 on.
void kvrSeeds()
{
    oldimages::Device device;
    device.model = 20;
    device.serial = {1, 2, 0, 3};
    device.personal = "Ada";
    oldimages::Dive dive;
    dive.samples = {{10, {}}, {33, {{0x7F, 0}}}, {12, {}}, {5, {{0x87, 32}}}};
    const auto seed = [](const char *name, int layout, int mode, const std::vector<std::uint8_t> &image) {
        // Packs layout (0 to 4) and mode (1 or 2) the way the target unpacks them: layout 2 with
        // mode 2 gives 7, and 7 % 5 = 2, (7 / 5) % 2 + 1 = 2. The image follows whole, erased tail
        // included, because this target writes it to the file without filling anything in.
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(layout + 5 * (mode - 1))};
        bytes.insert(bytes.end(), image.begin(), image.end());
        save("kvr_translate", name, bytes);
    };
    seed("layout0-dump", 0, 2, oldimages::buildLayout0(device, {dive, dive}).bytes);
    seed("layout0-full-ring", 0, 1, oldimages::buildLayout0(device, {dive}, true).bytes);
    seed("layout1-dl7", 1, 1, oldimages::buildLayout1(device, {dive, dive}));
    device.systemInfo = 251;
    seed("layout2-dump", 2, 2, oldimages::buildLayout2(device, {dive}));
    device.model = 30;
    // Layouts 3 and 4 come from the same builder, so only the lead byte tells the target which of
    // them to use.
    seed("layout3-dump", 3, 2, oldimages::buildLayout34(device, {dive, dive}));
    seed("layout4-dl7", 4, 1, oldimages::buildLayout34(device, {dive}));
}

void iniSeeds()
{
    const auto seed = [](const char *name, const std::string &text) {
        save("ini_file", name, std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    // A well-formed file with CRLF line ends, a comment, and a number with a decimal comma.
    seed("logbook", "[Ports]\r\nCOM1=/dev/ttyUSB0\r\n\r\n; units\r\n[Units]\r\nDepth=1\r\nPressure=0\r\n"
                    "[Last Logbook]\r\nFile=/home/ada/QZ Logbook.qz\r\nZoom=1,5\r\n");
    // Lines at the edge of the format: a key before any section, an empty key, an empty section
    // name, a header without its bracket, and names that differ only in spaces or case.
    seed("odd-lines", "no section=1\n[ Spaced ]\nkey = value with = sign\n=no key\n[Spaced]\nKEY=second\n[]\n"
                      "x=\n[unclosed\nb=True\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Leaves before anything is written; without a folder there is no root for the seeds.
    if (argc != 2) {
        std::cerr << "usage: write_fuzz_seeds CORPUS_FOLDER\n";
        return 2;
    }
    QCoreApplication application(argc, argv);
    Varvik::setErrorLogFile("/dev/null");
    s_root = argv[1];
    cspSeeds();
    nemboSeeds();
    tarnSeeds();
    xmlSeeds();
    topSpeedSeeds();
    kvrSeeds();
    iniSeeds();
    return 0;
}
