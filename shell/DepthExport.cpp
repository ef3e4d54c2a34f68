// The depth file of "Export to simulator": the values and the write that replaces the file whole.
#include "DepthExport.h"

#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"

#include <QCoreApplication>
#include <QSaveFile>

QStringList DepthExportLines(const std::vector<DepthSample> &samples)
{
    QStringList lines;
    const size_t n = samples.size();
    if (n == 0)
        return lines;
    std::vector<int> d;
    int s = 1;
    for (size_t i = 0; i < n; ++i) {
        d.push_back(static_cast<int>(RoundToDecimals(0, samples[i].depth * 100)));
        if (i == 0)
            s = samples[0].time;
        else if (i == 1)
            s = samples[1].time - samples[0].time;
    }
    auto add = [&](int value) { lines << QString::number(value); };
    // The values for k = 1 .. s - 1; a step below 2 (two samples at one time) has none, and so never
    // divides by it.
    auto between = [&](int from, int delta) {
        for (int k = 1; k < s; ++k)
            add(from + k * (delta / s));
    };
    if (n > 1) {
        add(0);
        between(0, d[0]);
    }
    for (size_t p = 0; p < n; ++p) {
        add(d[p]);
        if (n > 1)
            between(d[p], p + 1 < n ? d[p + 1] - d[p] : -d[p]);
    }
    add(0);
    return lines;
}

void WriteDepthExport(const QString &path, const QStringList &lines)
{
    auto fail = [&](const QString &reason) {
        return Exception(
            QCoreApplication::translate("DepthExport", "Could not write %1: %2").arg(path, reason));
    };
    // Unbuffered, so that a short write (a full disk, a size limit) shows in write's count: a buffered
    // QSaveFile commits a file cut short without a word.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail(file.errorString());
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            throw fail(file.errorString()); // the temporary file goes with file; the old one stays
        done += written;
    }
    if (!file.commit())
        throw fail(file.errorString());
}
