// The plain message box and the exception report behind GuardedCall.
#include "GuardedCall.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <mutex>

namespace
{

std::mutex sinkLock;
PlainMessageSink &sink()
{
    static PlainMessageSink theSink;
    return theSink;
}

// The application's title, as the class library's message box is captioned.
QString boxCaption()
{
    return QApplication::applicationDisplayName();
}

} // namespace

PlainMessageSink SetPlainMessageSink(PlainMessageSink replacement)
{
    std::lock_guard<std::mutex> guard(sinkLock);
    PlainMessageSink previous = std::move(sink());
    sink() = std::move(replacement);
    return previous;
}

void PlainMessageBox(const QString &text)
{
    PlainMessageSink current;
    {
        std::lock_guard<std::mutex> guard(sinkLock);
        current = sink();
    }
    if (current) {
        current(text);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), boxCaption(), text);
}

QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

void ReportCurrentException(const QString &prefix) noexcept
{
    QString text;
    try {
        text = prefix + CurrentExceptionMessage();
        PlainMessageBox(text);
    } catch (...) {
        try {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        } catch (...) {
        }
    }
}
