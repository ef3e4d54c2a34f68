// The log upload request of a dive of 3,600 samples: the community client building its document and
// packing it into the request archive, beside pugixml writing the same document and QuaZip packing the
// same bytes with the same protection, so the client's own share of the time before an upload starts
// shows (the wait form stands while it runs).
#include "LongDive.h"
#include "RatioReporter.h"

#include "community/CommunityLogXml.h"
#include "community/CommunityXml.h"
#include "community/TVSConnector.h"
#include "platform/ProgramFolders.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <sstream>

namespace
{

// Times the making of a log upload request, first the document alone and then document and archive
// together, through the community client and through the libraries it rests on. HourDive()
// supplies one fixed dive, and ClientDocument() turns it into the client's XML. SameDocument()
// parses that XML once into a tree, so the pugixml side writes the same content but does not build
// it. main looks the four benchmarks up by name and prints client over library for both pairs.
constexpr int kSamples = 3600;

struct Dive {
    Nembo9Log log;
    std::vector<Nembo9Sample> rows; // samples and bookmarks merged, as a load gives them
};

const Dive &HourDive()
{
    static const Dive dive = [] {
        Dive d;
        d.log.title = QStringLiteral("Long dive");
        // The fraction is part of a day: 0.4 * 24 hours is 9.6 hours, so the dive starts at 09:36.
        d.log.startTime = TDateTime::EncodeDate(2006, 7, 5) + 0.4;
        d.log.sampleInterval = 1;
        d.log.diveTime = kSamples;
        d.log.maxDepth = 30.456;
        d.log.gasMode = 1;
        d.log.o2Percent = 32;
        d.log.AddGasChange(0, 32, 0);
        d.log.AddGasChange(600, 50, 20.5);
        for (int i = 0; i < kSamples; ++i) {
            const Nembo9Sample s = LongDiveSample(i, 18.25);
            d.rows.push_back(s);
            // A mark goes in right behind its sample and takes that sample's depth. At i = 599 its
            // time is 600 and its mix 50, which agrees with the second gas change added above. The
            // dive ends up with 3,602 rows.
            if (i == 599 || i == 1799) {
                Nembo9Sample mark;
                mark.sampleTime = i + 1;
                mark.depth = s.depth;
                mark.text = i == 599 ? QStringLiteral("Gas change 50%") : QStringLiteral("Look");
                mark.bookmarkType = i == 599 ? 135 : 124;
                mark.oxygenPercent = i == 599 ? 50 : 0;
                d.rows.push_back(mark);
            }
        }
        return d;
    }();
    return dive;
}

QByteArray ClientDocument()
{
    const Dive &d = HourDive();
    return community::BuildRequest(
        QStringLiteral("VJB001A"), QStringLiteral("anna.reef"), QStringLiteral("Hammerhead#7"),
        [&](pugi::xml_node msg) { community::AppendLogUpload(msg, d.log, d.rows, 44, true); });
}

// A program folder of its own, so the transport reads its archive settings (the defaults) from there.
struct ProgramFolder {
    ProgramFolder() : folders(platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))) {}
    // dir is declared before folders so that it exists when the constructor asks for its path, and
    // it is removed after folders has gone.
    QTemporaryDir dir;
    platform::ScopedFolders folders;
};

void ClientBuildsTheDocument(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ClientDocument().size());
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(ClientBuildsTheDocument)->Unit(benchmark::kMillisecond);

void ClientBuildsAndPacksTheRequest(benchmark::State &state)
{
    ProgramFolder folder;
    // The connector is made after the folder, so that it finds the folder's settings, and is
    // destroyed before it.
    TVSConnector connector;
    for (auto _ : state) {
        connector.SetRequestDocument(ClientDocument());
        connector.ZipRequest({});
        benchmark::DoNotOptimize(connector.RequestArchive().size());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(ClientBuildsAndPacksTheRequest)->Unit(benchmark::kMillisecond);

// The same document as a pugixml tree, written by pugixml alone.
struct PlainWriter : pugi::xml_writer {
    std::string bytes;
    // pugixml may deliver its output in several pieces, so each call appends to what is already
    // there.
    void write(const void *data, size_t size) override
    {
        bytes.append(static_cast<const char *>(data), size);
    }
};

// The tree is allocated once and not deleted, so the reference stays valid until the process ends.
const pugi::xml_document &SameDocument()
{
    static const pugi::xml_document *doc = [] {
        auto *d = new pugi::xml_document;
        const QByteArray bytes = ClientDocument();
        // pugixml's default parsing drops the XML declaration. parse_declaration keeps it as a
        // node, so saving writes the client's declaration back.
        d->load_buffer(bytes.constData(), bytes.size(), pugi::parse_default | pugi::parse_declaration);
        return d;
    }();
    return *doc;
}

std::string PugixmlText()
{
    PlainWriter writer;
    SameDocument().save(writer, "  ", pugi::format_default, pugi::encoding_latin1);
    // bytes is a member of a local object, so returning it without std::move would copy the whole
    // document.
    return std::move(writer.bytes);
}

QByteArray QuaZipPacked(const std::string &bytes)
{
    QByteArray archive;
    QBuffer buffer(&archive);
    QuaZip zip(&buffer);
    zip.setUtf8Enabled(true);
    zip.open(QuaZip::mdCreate);
    QuaZipFile entry(&zip);
    // The entry is encrypted with the client's default archive password, so the library side bears
    // the cost of encryption too.
    entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("RequestData.xml")),
               community::kDefaultArchivePassword.toUtf8().constData(), 0);
    entry.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // The entry has to be closed before the archive, whose close writes the central directory that
    // lists it. The bytes in archive are complete after that.
    entry.close();
    zip.close();
    return archive;
}

void PugixmlWritesTheDocument(benchmark::State &state)
{
    // Builds and parses the tree ahead of the loop; otherwise the first pass would be charged for
    // the client's work.
    SameDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(PugixmlText().size());
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(PugixmlWritesTheDocument)->Unit(benchmark::kMillisecond);

void PugixmlWritesAndQuaZipPacks(benchmark::State &state)
{
    SameDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(QuaZipPacked(PugixmlText()).size());
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(PugixmlWritesAndQuaZipPacks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Builds the document once more, outside the timings, to print its length.
    std::printf("upload request of a %d-sample dive: %d bytes of document\n", kSamples,
                static_cast<int>(ClientDocument().size()));
    if (const auto ratio = reporter.Ratio("ClientBuildsTheDocument", "PugixmlWritesTheDocument"))
        std::printf("client building / pugixml writing the same document, time ratio: %.2f\n", *ratio);
    if (const auto ratio = reporter.Ratio("ClientBuildsAndPacksTheRequest", "PugixmlWritesAndQuaZipPacks"))
        std::printf("client building and packing / pugixml writing and QuaZip packing, time ratio: %.2f\n",
                    *ratio);
    benchmark::Shutdown();
    return 0;
}
