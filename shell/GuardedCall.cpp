// The exception report behind GuardedCall.
#include "GuardedCall.h"

#include "platform/ClassLibraryErrors.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

// Turns the exception being handled into text and shows it with the caller's prefix; both
// functions must run inside a catch block, because a bare throw elsewhere ends the program.
QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const Exception &error) {
        return error.Message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QCoreApplication::translate("GuardedCall", "Unknown exception");
    }
}

void ReportCurrentException(const QString &prefix) noexcept
{
    // Declared outside the try, so the fallback can still print the text when showing it fails.
    QString text;
    try {
        text = prefix + CurrentExceptionMessage();
        platform::ShowMessage(text);
    } catch (...) {
        try {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        } catch (...) {
        }
    }
}
