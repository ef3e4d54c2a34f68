// What the printed reports of the logbook share: the page-header title from the INI file ("Print
// Settings", "ReportTitle_" + user id, default the application's title), the page header's pieces, the
// program's logo, the data sets a report makes (released when the report is freed, so that printing never
// uses up the data module's slots), and the answer of every print operation: 0 after the preview or the
// printout, -1 on any failure, without a message of the report's own (the print command tells the diver).
//
// A report form is made by the print command for one print, used once and freed; the data module it is
// given must outlive it.
#pragma once

#include "platform/BandReport.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class TNembo9Data;

class TReportForm
{
public:
    TReportForm() = default;
    virtual ~TReportForm();
    TReportForm(const TReportForm &) = delete;
    TReportForm &operator=(const TReportForm &) = delete;

    platform::TBandReport &Report() { return m_report; }
    // The title of the last run's page header.
    QString TitleText() const { return m_title; }

    // The report title of the current user, as every report's page header shows it.
    static QString ReportTitle(TNembo9Data &data);
    // The program's own picture, which the dive index shows at the top of its pages.
    static QImage Logo();
    // The rich text of a notes field as plain text (an RTF text reduced to its words and paragraphs;
    // any other text as it is).
    static QString PlainTextOfNotes(const QString &notes);

protected:
    // Builds the report, then shows or prints it over the records of the main slot and, when subSlot is
    // given and answers a slot, of a sub-detail slot: 0 after the preview or printout, -1 when anything
    // failed. The slots are asked after the build, which may make them.
    int RunOver(bool preview, const std::function<void()> &build, const std::function<int()> &mainSlot,
                const std::function<int()> &subSlot = {});
    // A slot of the data module owned by the form, released when the form is freed.
    void OwnSlot(int slot);
    void ReleaseSlot(int &slot);
    // A bold title at the left, the print date (centred on the band, or at x when x >= 0) and the page
    // number at the right, each one line of the report font, in the page header.
    void BuildPageHeader(int height, int dateX = -1);

    platform::TBandReport m_report;
    TNembo9Data *m_data = nullptr;
    QString m_title;

private:
    std::vector<int> m_slots;
};
