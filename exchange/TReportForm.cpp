// The shared parts of the printed reports (see the header).
#include "TReportForm.h"

#include "Application.h"
#include "ClickablePicture.h"
#include "datastore/TDataSetRecords.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QApplication>
#include <algorithm>
#include <memory>
#include <stdexcept>

using platform::TBandKind;
using platform::TBandReport;
using platform::TReportItem;

// Runs while m_data must still be alive, since each owned slot is handed back to it. Slots given
// up through ReleaseSlot have already left the list and are not killed twice.
TReportForm::~TReportForm()
{
    if (!m_data)
        return;
    for (int slot : m_slots)
        m_data->KillDataSet(slot);
}

QString TReportForm::ReportTitle(TNembo9Data &data)
{
    const TIniFile ini(platform::IniFilePath());
    return ini.ReadString(QStringLiteral("Print Settings"),
                          QStringLiteral("ReportTitle_%1").arg(data.CurrentUserId), Application.Title);
}

QImage TReportForm::Logo()
{
    return ClickablePicture::ProductPicture(QSize(320, 90)).toImage();
}

// One pass over the RTF with a stack of flags, one entry for each open group above a base entry,
// telling whether text at that depth is dropped. Text that does not start as RTF comes back
// untouched, not even trimmed.
QString TReportForm::PlainTextOfNotes(const QString &notes)
{
    if (!notes.startsWith(QLatin1String("{\\rtf")))
        return notes;
    // Groups that hold no text of the notes: font, colour and style tables, document information and
    // every "{\*" destination.
    static const QStringList skipped = {QStringLiteral("fonttbl"),    QStringLiteral("colortbl"),
                                        QStringLiteral("stylesheet"), QStringLiteral("info"),
                                        QStringLiteral("pict"),       QStringLiteral("header"),
                                        QStringLiteral("footer")};
    QString text;
    // The base entry stands for the text outside all groups. It is never popped, so back() stays
    // valid even when the notes hold more closing than opening braces.
    std::vector<bool> skipping{false};
    const int length = static_cast<int>(notes.size());
    for (int i = 0; i < length; ++i) {
        const QChar c = notes[i];
        if (c == QLatin1Char('{')) {
            // A new group inherits the flag of the one around it, so groups nested in a font table
            // stay hidden; the closing brace restores the outer state.
            skipping.push_back(skipping.back());
            if (i + 2 < length && notes[i + 1] == QLatin1Char('\\') && notes[i + 2] == QLatin1Char('*'))
                skipping.back() = true;
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (skipping.size() > 1)
                skipping.pop_back();
            continue;
        }
        // Raw line breaks in RTF are only layout of the source; the breaks of the text come from
        // the words "par" and "line" below.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\\')) {
            if (!skipping.back())
                text += c;
            continue;
        }
        if (i + 1 >= length)
            break;
        const QChar next = notes[i + 1];
        // A hex escape: \'e9 is read as 0xE9 and gives é through Latin-1. The index moves on by 3
        // and the loop adds 1, which passes all four characters.
        if (next == QLatin1Char('\'') && i + 3 < length) {
            bool ok = false;
            const int code = notes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok && !skipping.back())
                text += QString::fromLatin1(QByteArray(1, char(code)));
            i += 3;
            continue;
        }
        if (!next.isLetter()) {
            if (!skipping.back() && next != QLatin1Char('*'))
                text += next == QLatin1Char('~') ? QChar(QLatin1Char(' ')) : next;
            ++i;
            continue;
        }
        // A control word is its letters, then a numeric parameter, then at most one space that
        // belongs to it. In "\fs24 Reef" the word is "fs" and the space is swallowed, so the text
        // goes on at "R". The index stops at end - 1 because the loop adds 1.
        int end = i + 1;
        while (end < length && notes[end].isLetter())
            ++end;
        const QString word = notes.mid(i + 1, end - i - 1);
        while (end < length && (notes[end].isDigit() || notes[end] == QLatin1Char('-')))
            ++end;
        if (end < length && notes[end] == QLatin1Char(' '))
            ++end;
        i = end - 1;
        // Marks the rest of the current group as hidden; the flag goes away when that group
        // closes.
        if (skipped.contains(word))
            skipping.back() = true;
        else if (!skipping.back() && (word == QLatin1String("par") || word == QLatin1String("line")))
            text += QLatin1Char('\n');
        else if (!skipping.back() && word == QLatin1String("tab"))
            text += QLatin1Char('\t');
    }
    return text.trimmed();
}

int TReportForm::RunOver(bool preview, const std::function<void()> &build,
                         const std::function<int()> &mainSlot, const std::function<int()> &subSlot)
{
    // The records put the data sets' current rows back when they go, after the output.
    std::unique_ptr<TDataSetRecords> main, sub;
    int result = -1;
    try {
        // Thrown into the catch below, so a missing data module ends in -1 like any other failure.
        if (!m_data)
            throw std::invalid_argument("no data module");
        build();
        main = std::make_unique<TDataSetRecords>(m_data->GetDataSet(mainSlot()));
        m_report.SetRecords(main.get());
        // Calling an empty std::function throws, so the default argument has to be tested first. A
        // negative slot also means a report without sub-details.
        const int slot = subSlot ? subSlot() : -1;
        if (slot >= 0) {
            sub = std::make_unique<TDataSetRecords>(m_data->GetDataSet(slot));
            m_report.Band(TBandKind::SubDetail).records = sub.get();
        }
        if (preview)
            m_report.Preview(QApplication::activeWindow(), m_title);
        else
            m_report.Print(m_title);
        result = 0;
    } catch (...) {
        result = -1;
    }
    // m_report outlives the local record objects, which it holds by plain pointer. Both pointers
    // are cleared on success and failure alike, before main and sub are destroyed at the return.
    m_report.SetRecords(nullptr);
    m_report.Band(TBandKind::SubDetail).records = nullptr;
    return result;
}

// Negative slots and repeats are ignored, so a slot is listed once and the destructor kills it
// once.
void TReportForm::OwnSlot(int slot)
{
    if (slot >= 0 && std::find(m_slots.begin(), m_slots.end(), slot) == m_slots.end())
        m_slots.push_back(slot);
}

// Takes the caller's variable by reference and sets it to -1, which makes a second call do
// nothing.
void TReportForm::ReleaseSlot(int &slot)
{
    if (slot < 0)
        return;
    m_slots.erase(std::remove(m_slots.begin(), m_slots.end(), slot), m_slots.end());
    if (m_data)
        m_data->KillDataSet(slot);
    slot = -1;
}

// m_title must be set before this call, since the label takes its text here. With a band 900 wide
// the title has 0 to 300, the date is centred in 300 to 600 and the page number has 750 to 900. A
// dateX of 400 puts the date left-aligned in 400 to 600 instead.
void TReportForm::BuildPageHeader(int height, int dateX)
{
    const int width = m_report.BandWidth();
    platform::TReportBand &header = m_report.Band(TBandKind::PageHeader);
    header.height = height;
    // Emptied first so that building the same report again does not double the header items.
    header.items.clear();
    TReportItem title = TReportItem::Label(m_title, 0, 0, width / 3);
    title.name = QStringLiteral("lblTitle");
    title.font = TBandReport::ReportFont(16, true);
    title.wordWrap = true;
    title.grows = true;
    header.items.push_back(title);
    TReportItem date =
        TReportItem::PrintDate(dateX >= 0 ? dateX : width / 3, 0, dateX >= 0 ? 200 : width / 3);
    date.name = QStringLiteral("qrsDate");
    date.font = TBandReport::ReportFont(13);
    date.alignment = dateX >= 0 ? Qt::AlignLeft : Qt::AlignHCenter;
    header.items.push_back(date);
    TReportItem page = TReportItem::PageNumber(width - 150, 0, 150);
    page.name = QStringLiteral("qrsPageNumber");
    page.font = TBandReport::ReportFont(13);
    header.items.push_back(page);
}
