// What the wizard and the panel say when a read from the instrument failed: the device library reports
// its failures as status codes, which a diver cannot read, so the texts name what went wrong.
#pragma once

#include <QString>

namespace DownloadFailures
{
// The reason behind a device status, e.g. "the instrument stopped answering (status 4)".
QString StatusReason(int status);
// "The dive list could not be read: <reason>".
QString ListNotRead(int status);
// "<failed> of <chosen> dives could not be read and were not stored".
QString DivesNotRead(int failed, int chosen);
} // namespace DownloadFailures
