// Fuzz target: the files a diver picks for the import. The bytes as an export archive (every entry read
// under the entry limit, in order and once more backwards), and the same bytes as a file of the previous
// version's CSV set, every line split and its fields converted as the readers convert them.
#include "ScratchFolder.h"

#include "exchange/ImportCsv.h"
#include "platform/ZipArchive.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path path = qzfuzz::scratchFolder() / "import.VKB";
    qzfuzz::writeFile(path, data, size);
    const QString file = QString::fromStdString(path.string());

    platform::ZipReader zip;
    if (zip.Open(file)) {
        constexpr qint64 limit = 1 << 20;
        QByteArray bytes;
        for (int i = 0; i < zip.EntryCount(); ++i) {
            zip.EntryName(i);
            if (zip.ReadEntry(i, limit, bytes) && bytes.size() > limit)
                std::abort(); // an entry above the limit handed out
        }
        for (int i = zip.EntryCount() - 1; i >= 0; --i)
            zip.ReadEntry(i, limit, bytes);
    }

    for (const QString &line : exchange::LoadCsvLines(file)) {
        const QStringList row = exchange::SplitCsvRow(line);
        for (int i = 0; i < row.size(); ++i) {
            try {
                exchange::CsvInteger(row, i);
            } catch (const exchange::ImportFailure &) {
            }
            try {
                exchange::CsvBoolean(row, i);
            } catch (const exchange::ImportFailure &) {
            }
            exchange::CsvNumber(row, i, true);
        }
        try {
            exchange::CsvField(row, static_cast<int>(row.size()));
            std::abort(); // a field past the row's end read
        } catch (const exchange::ImportFailure &) {
        }
    }
    return 0;
}
