// Where a banded report goes when it is shown or printed: the print preview (run modally, maximised when
// asked) and the printout on the default printer. The screen implementation is in force unless a test
// installs another; PdfReportOutput writes each preview and printout to a PDF file instead and records
// what was asked, so that a report renders without a screen or a printer.
//   platform::PdfReportOutput pdf(folder);
//   platform::ScopedService<platform::ReportOutput> scoped(pdf);
#pragma once

#include "platform/ReplaceableService.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace platform
{

class TBandReport;

class ReportOutput
{
public:
    virtual ~ReportOutput() = default;
    // Returns when the preview closes; throws when the report cannot be drawn.
    virtual void Preview(TBandReport &report, QWidget *parent, const QString &title, bool maximised) = 0;
    // Throws when the printer cannot be opened or the report cannot be drawn.
    virtual void Print(TBandReport &report, const QString &title) = 0;
};

template <> ServiceSlot<ReportOutput> &SlotOf<ReportOutput>();

// QPrintPreviewDialog and QPrinter on the default printer. A machine without a printer prints to a PDF file
// that the user names in the save dialog (platform/UserDialogs.h); cancelling it prints nothing.
class ScreenReportOutput : public ReportOutput
{
public:
    // Whether the machine has a printer; the default asks Qt's printer list.
    explicit ScreenReportOutput(std::function<bool()> hasPrinter = {}) : m_hasPrinter(std::move(hasPrinter))
    {
    }
    void Preview(TBandReport &report, QWidget *parent, const QString &title, bool maximised) override;
    void Print(TBandReport &report, const QString &title) override;

private:
    std::function<bool()> m_hasPrinter;
};

// Every preview and printout written as the next "report<n>.pdf" in a folder, and recorded.
class PdfReportOutput : public ReportOutput
{
public:
    struct Output {
        bool preview;
        QString title;
        bool maximised;
        QString path;
        int pages;
    };
    explicit PdfReportOutput(const QString &folder) : m_folder(folder) {}
    void Preview(TBandReport &report, QWidget *parent, const QString &title, bool maximised) override;
    void Print(TBandReport &report, const QString &title) override;
    const std::vector<Output> &Outputs() const { return m_outputs; }
    // The last output's file, empty when nothing was written.
    QString LastPath() const { return m_outputs.empty() ? QString() : m_outputs.back().path; }

private:
    void Write(TBandReport &report, bool preview, const QString &title, bool maximised);
    QString m_folder;
    std::vector<Output> m_outputs;
};

} // namespace platform
