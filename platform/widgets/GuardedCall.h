// Keeps exceptions out of Qt's event dispatch: every event handler and form operation of the shell runs its
// body through GuardedCall, which shows the handler's fixed prefix and the exception's message in the plain
// message box (platform::ShowMessage) and returns the handler's neutral value instead.
#pragma once

#include <QString>

#include <type_traits>
#include <utility>

// To be called inside a catch block: the message of the exception being handled (the class library's
// Message(), else what()), "Unknown exception" for one that is not derived from std::exception.
QString CurrentExceptionMessage();

// To be called inside a catch block: shows prefix + the exception's message in the plain message box.
// Never throws; when showing fails too, the text is written to standard error.
void ReportCurrentException(const QString &prefix) noexcept;

// Runs body; an exception it throws is reported with the prefix (for example "TfrmMain::FormResize -> ")
// and the fallback is returned in place of body's result.
template <class R, class Body> R GuardedCall(const char *prefix, R fallback, Body &&body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        ReportCurrentException(QString::fromUtf8(prefix));
        return fallback;
    }
}

// The same for a body that returns nothing.
template <class Body> void GuardedCall(const char *prefix, Body &&body) noexcept
{
    static_assert(std::is_void_v<std::invoke_result_t<Body>>, "give a fallback for a body with a result");
    try {
        std::forward<Body>(body)();
    } catch (...) {
        ReportCurrentException(QString::fromUtf8(prefix));
    }
}
