// The depth file that "Export to simulator" writes for the dive simulator: one integer a line, depths in
// whole centimetres, one value per second when the samples are evenly spaced. It starts at 0, descends to
// the first sample, follows the samples, rises back and ends at 0. The reading program relies on the
// lines ending in CR LF (the format's text mode), on every platform.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct DepthSample {
    int time = 0;     // seconds
    double depth = 0; // metres
};

// The file's lines for the samples in ascending time; none without samples. The step between values is
// taken from the first sample's time and then from the first two samples; the values in between use the
// step truncated toward zero, so the last one before a sample need not meet it.
QStringList DepthExportLines(const std::vector<DepthSample> &samples);

// Writes the lines to path through a temporary file renamed into place, so a failed write leaves
// neither a truncated file nor a half overwritten old one. Throws Exception saying why on failure.
void WriteDepthExport(const QString &path, const QStringList &lines);
