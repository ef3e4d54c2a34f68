// One place where the exceptions of the chart series become their answer: the operation's prefix and the
// exception's message go to the series' Log, and the operation returns its failure value.
#pragma once

#include "platform/ClassLibraryErrors.h"
#include "platform/UserDialogs.h"

#include <QString>
#include <exception>

namespace chartseries
{

inline QString MessageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const ::Exception *>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}

inline QString PrefixText(const char *prefix)
{
    return QString::fromUtf8(prefix);
}
inline QString PrefixText(const QString &prefix)
{
    return prefix;
}

// Runs body; on an exception calls log(prefix + message) and returns failValue.
template <typename Result, typename Prefix, typename Body, typename LogFn>
Result Guarded(const Prefix &prefix, Result failValue, LogFn &&log, Body &&body)
{
    try {
        return body();
    } catch (const std::exception &e) {
        log(PrefixText(prefix) + MessageOf(e));
    } catch (...) {
        log(PrefixText(prefix) + QStringLiteral("unknown error"));
    }
    return failValue;
}

template <typename Prefix, typename Body, typename LogFn>
void GuardedVoid(const Prefix &prefix, LogFn &&log, Body &&body)
{
    Guarded<int>(prefix, -1, log, [&] {
        body();
        return 0;
    });
}

// The message box of a series' Log; when showing fails, the class's own Log text and that error.
template <typename Prefix> void ShowLog(const Prefix &logPrefix, const QString &text)
{
    try {
        platform::ShowMessage(text);
    } catch (const std::exception &e) {
        try {
            platform::ShowMessage(PrefixText(logPrefix) + MessageOf(e));
        } catch (...) {
        }
    } catch (...) {
    }
}

} // namespace chartseries
