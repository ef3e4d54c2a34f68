// The travel report page: the controls over the community panel's travel report record, the country,
// state, location and site choices, and the two lists of the report's and the user's own service logs.
#include "community/TfraVSTravelReport.h"

#include "community/TfraVScom.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/UserDialogs.h"
#include "platform/widgets/GuardedCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// First text of the three image fields. It is not empty, so SaveTravelReport copies it into the
// record's images like a file name.
const QString kNotInUse = QStringLiteral("Not in use yet!");
// Values of ITEMS.TYPE that pick out the locations and, below, the sites in the queries.
constexpr int kLocationType = 37;
constexpr int kSiteType = 36;

// Makes one of the two log lists. Its columns are id, name and date, in the order AddRow fills
// them and btnToClick reads them back.
QTreeWidget *LogList(QWidget *parent, const char *name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(3);
    // The id stays in the row for btnToClick but is not shown.
    list->setColumnHidden(0, true);
    list->setRootIsDecorated(false);
    // Several logs can be selected and moved with one click.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click on a column's header sorts the rows by it.
    list->setSortingEnabled(true);
    // Column -1 means no sorting, so the rows keep the record's order until the user clicks a
    // header.
    list->sortByColumn(-1, Qt::AscendingOrder);
    list->header()->setSortIndicatorShown(true);
    list->header()->setSectionsClickable(true);
    return list;
}

// The list takes ownership of the new item and deletes it when it is cleared.
void AddRow(QTreeWidget *list, const QString &id, const QString &name, const QString &date)
{
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{id, name, date}));
}

// The record keeps ids, names and dates in parallel lists that may differ in length. With three
// ids and two names, index 2 gives an empty name instead of reading past the end. Only the upper
// bound is tested, so the index must not be negative.
QString At(const QStringList &list, qsizetype index)
{
    return index < list.size() ? list.at(index) : QString();
}

void Report(const char *prefix, const std::exception &e)
{
    platform::ShowMessage(QString::fromUtf8(prefix) + QString::fromUtf8(e.what()));
}
} // namespace

// Builds both tabs and connects the controls; the record's data comes later, through
// SetTravelReport. An exception is shown to the user and ends the building at that point.
TfraVSTravelReport::TfraVSTravelReport(QWidget *owner) : QFrame(owner)
{
    try {
        setObjectName(QStringLiteral("fraVSTravelReport"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        pagesVSTravelReport = new QTabWidget(this);
        pagesVSTravelReport->setObjectName(QStringLiteral("pagesVSTravelReport"));
        pagesVSTravelReport->setDocumentMode(true);
        outer->addWidget(pagesVSTravelReport);

        // ----- report details
        tabReportDetails = new QWidget(pagesVSTravelReport);
        tabReportDetails->setObjectName(QStringLiteral("tabReportDetails"));
        pagesVSTravelReport->addTab(tabReportDetails, QString());
        auto *grid = new QGridLayout(tabReportDetails);
        // Keeps each caption together with its untranslated text, so that retranslateUi can
        // translate it again. QT_TRANSLATE_NOOP at the calls only marks the text for the
        // translation tools.
        auto label = [&](const char *text, int row, int column) {
            auto *caption = new QLabel(tabReportDetails);
            m_fieldLabels.emplace_back(caption, text);
            grid->addWidget(caption, row, column);
        };
        dxReportName = new QLineEdit(tabReportDetails);
        dxReportName->setObjectName(QStringLiteral("dxReportName"));
        label(QT_TRANSLATE_NOOP("TfraVSTravelReport", "Report name"), 0, 0);
        grid->addWidget(dxReportName, 0, 1, 1, 3);
        auto datePicker = [&](const char *name) {
            auto *picker = new QDateEdit(tabReportDetails);
            picker->setObjectName(QLatin1String(name));
            picker->setCalendarPopup(true);
            picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
            return picker;
        };
        dtpStartDate = datePicker("dtpStartDate");
        dtpEndDate = datePicker("dtpEndDate");
        label(QT_TRANSLATE_NOOP("TfraVSTravelReport", "Start date"), 1, 0);
        grid->addWidget(dtpStartDate, 1, 1);
        label(QT_TRANSLATE_NOOP("TfraVSTravelReport", "End date"), 1, 2);
        grid->addWidget(dtpEndDate, 1, 3);
        // The boxes are not editable, so a choice is either an entry of the list or index -1, no
        // choice.
        auto dropDown = [&](const char *name) {
            auto *box = new QComboBox(tabReportDetails);
            box->setObjectName(QLatin1String(name));
            box->setEditable(false);
            box->setMinimumContentsLength(18);
            // Country and state names, and the logbook's places: data, not texts.
            box->setProperty("showsData", true);
            return box;
        };
        Country = dropDown("Country");
        // The box has the same order as m_country, and SaveTravelReport turns the box's index
        // straight into a code. Sorting or adding entries here would store wrong countries.
        Country->addItems(m_country);
        // A combo box selects its first entry when it is filled from empty; this takes that choice
        // back.
        Country->setCurrentIndex(-1);
        State = dropDown("State");
        // States are offered for the United States alone; SetTravelReport and CountryChange fill
        // and enable the box.
        State->setEnabled(false);
        Location = dropDown("Location");
        Site = dropDown("Site");
        label(QT_TRANSLATE_NOOP("TfraVSTravelReport", "Country"), 2, 0);
        grid->addWidget(Country, 2, 1);
        label(QT_TRANSLATE_NOOP("TfraVSTravelReport", "State"), 2, 2);
        grid->addWidget(State, 2, 3);
        label(QT_TRANSLATE_NOOP("TfraVSTravelReport", "Location"), 3, 0);
        grid->addWidget(Location, 3, 1);
        label(QT_TRANSLATE_NOOP("TfraVSTravelReport", "Site"), 3, 2);
        grid->addWidget(Site, 3, 3);

        // Addresses of the member pointers, so that the loop can create the three sets of controls
        // and still assign each one to its own member.
        QLineEdit **images[3] = {&dxImage1, &dxImage2, &dxImage3};
        QPushButton **browse[3] = {&btnBrowseImage1, &btnBrowseImage2, &btnBrowseImage3};
        for (int i = 0; i < 3; ++i) {
            lblImage[i] = new QLabel(tabReportDetails);
            *images[i] = new QLineEdit(kNotInUse, tabReportDetails);
            (*images[i])->setObjectName(QStringLiteral("dxImage%1").arg(i + 1));
            *browse[i] = new QPushButton(tabReportDetails);
            (*browse[i])->setObjectName(QStringLiteral("btnBrowseImage%1").arg(i + 1));
            // Not offered yet: hidden and disabled, though their texts still go into the record.
            for (QWidget *control : {static_cast<QWidget *>(lblImage[i]), static_cast<QWidget *>(*images[i]),
                                     static_cast<QWidget *>(*browse[i])}) {
                control->setVisible(false);
                control->setEnabled(false);
            }
            // The three images take grid rows 4 to 6, between the places in row 3 and the report
            // text in row 7.
            grid->addWidget(lblImage[i], 4 + i, 0);
            grid->addWidget(*images[i], 4 + i, 1, 1, 2);
            grid->addWidget(*browse[i], 4 + i, 3);
        }

        txtReport = new QPlainTextEdit(tabReportDetails);
        txtReport->setObjectName(QStringLiteral("txtReport"));
        txtReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        label(QT_TRANSLATE_NOOP("TfraVSTravelReport", "Report"), 7, 0);
        grid->addWidget(txtReport, 7, 1, 1, 3);
        // The report text takes all the extra height.
        grid->setRowStretch(7, 1);
        cbPublished = new QCheckBox(tabReportDetails);
        cbPublished->setObjectName(QStringLiteral("cbPublished"));
        btnSave = new QPushButton(tabReportDetails);
        btnSave->setObjectName(QStringLiteral("btnSave"));
        grid->addWidget(cbPublished, 8, 1);
        grid->addWidget(btnSave, 8, 3, Qt::AlignRight);

        // ----- dive logs
        tabDiveLogs = new QWidget(pagesVSTravelReport);
        tabDiveLogs->setObjectName(QStringLiteral("tabDiveLogs"));
        pagesVSTravelReport->addTab(tabDiveLogs, QString());
        auto *row = new QHBoxLayout(tabDiveLogs);
        grpDiveLogsIN = new QGroupBox(tabDiveLogs);
        grpDiveLogsIN->setObjectName(QStringLiteral("grpDiveLogsIN"));
        dxDiveLogsListIN = LogList(grpDiveLogsIN, "dxDiveLogsListIN");
        (new QVBoxLayout(grpDiveLogsIN))->addWidget(dxDiveLogsListIN);
        grpDiveLogsALL = new QGroupBox(tabDiveLogs);
        grpDiveLogsALL->setObjectName(QStringLiteral("grpDiveLogsALL"));
        dxDiveLogsListALL = LogList(grpDiveLogsALL, "dxDiveLogsListALL");
        (new QVBoxLayout(grpDiveLogsALL))->addWidget(dxDiveLogsListALL);
        // The report's logs stand on the left, so "<=" adds to the report and "=>" removes from
        // it.
        btnTo = new QPushButton(QStringLiteral("<="), tabDiveLogs);
        btnTo->setObjectName(QStringLiteral("btnTo"));
        btnFrom = new QPushButton(QStringLiteral("=>"), tabDiveLogs);
        btnFrom->setObjectName(QStringLiteral("btnFrom"));
        auto *buttons = new QVBoxLayout;
        buttons->addStretch();
        buttons->addWidget(btnTo);
        buttons->addWidget(btnFrom);
        buttons->addStretch();
        row->addWidget(grpDiveLogsIN, 1);
        row->addLayout(buttons);
        row->addWidget(grpDiveLogsALL, 1);

        // Only a user's choice runs a change handler, never a choice set in code.
        connect(Country, &QComboBox::activated, this, &TfraVSTravelReport::CountryChange);
        connect(State, &QComboBox::activated, this, &TfraVSTravelReport::StateChange);
        connect(Location, &QComboBox::activated, this, &TfraVSTravelReport::LocationChange);
        connect(Site, &QComboBox::activated, this, &TfraVSTravelReport::SiteChange);
        connect(btnSave, &QPushButton::clicked, this, &TfraVSTravelReport::btnSaveClick);
        connect(btnBrowseImage1, &QPushButton::clicked, this, &TfraVSTravelReport::btnBrowseImage1Click);
        connect(btnBrowseImage2, &QPushButton::clicked, this, &TfraVSTravelReport::btnBrowseImage2Click);
        connect(btnBrowseImage3, &QPushButton::clicked, this, &TfraVSTravelReport::btnBrowseImage3Click);
        connect(btnTo, &QPushButton::clicked, this, &TfraVSTravelReport::btnToClick);
        connect(btnFrom, &QPushButton::clicked, this, &TfraVSTravelReport::btnFromClick);
        // Comes last because it sets texts on nearly all the controls made above.
        retranslateUi();
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::TfraVSTravelReport :", e);
    }
}

// Sets every text that depends on the language; the data in the fields and lists is left alone.
void TfraVSTravelReport::retranslateUi()
{
    pagesVSTravelReport->setTabText(pagesVSTravelReport->indexOf(tabReportDetails), tr("Report details"));
    pagesVSTravelReport->setTabText(pagesVSTravelReport->indexOf(tabDiveLogs), tr("Dive logs"));
    for (const auto &[caption, text] : m_fieldLabels)
        caption->setText(QCoreApplication::translate("TfraVSTravelReport", text));
    for (int i = 0; i < 3; ++i)
        lblImage[i]->setText(tr("Image %1").arg(i + 1));
    for (QPushButton *browse : {btnBrowseImage1, btnBrowseImage2, btnBrowseImage3})
        browse->setText(tr("Browse..."));
    cbPublished->setText(tr("Report published"));
    ShowSaveCaption();
    grpDiveLogsIN->setTitle(tr("Dive logs of this report"));
    grpDiveLogsALL->setTitle(tr("Your dive logs on %1").arg(TfraVScom::ServiceName()));
    // The hidden id column needs a label as well, or "Name" and "Date" would move one column to
    // the left.
    for (QTreeWidget *list : {dxDiveLogsListIN, dxDiveLogsListALL})
        list->setHeaderLabels({tr("Id"), tr("Name"), tr("Date")});
    btnTo->setToolTip(tr("Add selected dive log to travelreport"));
    btnFrom->setToolTip(tr("Remove selected dive log from report"));
}

// The caption depends on m_newReport, so SetTravelReport calls this too when it takes over another
// report.
void TfraVSTravelReport::ShowSaveCaption()
{
    btnSave->setText(FixString(m_newReport ? 125 : 13415));
}

void TfraVSTravelReport::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Qt does not support exceptions that leave an event handler, so they are caught and shown
        // here.
        try {
            retranslateUi();
        } catch (const std::exception &e) {
            Report("TfraVSTravelReport::changeEvent :", e);
        }
    }
    QFrame::changeEvent(event);
}

// Only keeps the pointer. It has to come before SetTravelReport, whose place lists report "no data
// module" without it.
void TfraVSTravelReport::SetDB(TNembo9Data *db)
{
    m_db = db;
}

// Selects an entry without sending the box's change signals.
void TfraVSTravelReport::SetChoice(QComboBox *box, int index)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

// Takes over a record and shows it. The page keeps the pointer and writes into the record later,
// so the record must live as long as the page uses it. The place names are set before
// SetupLocationList at the end, which looks them up.
void TfraVSTravelReport::SetTravelReport(Nembo9TravelReport *report, bool newReport)
{
    try {
        // Set before ShowSaveCaption, which reads the flag.
        m_newReport = newReport;
        m_report = report;
        if (m_report == nullptr)
            throw std::runtime_error("no travel report");
        ShowSaveCaption();
        const QSignalBlocker quietState(State);
        // Emptied for both branches; only an existing report from the United States fills the box
        // again.
        State->clear();
        State->setEnabled(false);
        // A new report starts without country, state, places and text, but its title, dates and
        // published mark are still taken from the record below.
        if (newReport) {
            m_locationName.clear();
            m_siteName.clear();
            SetChoice(Country, -1);
            m_report->State.clear();
            txtReport->clear();
        } else {
            m_siteName = m_report->Site;
            m_locationName = m_report->Location;
            // An unknown or empty code leaves the list without a choice, and saving then stores none.
            SetChoice(Country, m_report->Country.isEmpty() ? -1 : m_country.CodeToIndex(m_report->Country));
            if (Country->currentIndex() >= 0 && Country->currentText() == USCountryName()) {
                State->addItems(m_state);
                State->setEnabled(true);
                // The codes are compared without regard to case, so a stored "tx" finds "TX". If
                // nothing matches, the position stays -1.
                int position = -1;
                for (int i = 0; i < m_state.Codes().size(); ++i)
                    if (m_state.Codes().at(i).compare(m_report->State, Qt::CaseInsensitive) == 0)
                        position = i;
                // Needed for -1 as well: addItems has selected the first state, which would
                // otherwise be saved as the report's own.
                State->setCurrentIndex(position);
            }
            txtReport->setPlainText(m_report->Report);
            QLineEdit *images[3] = {dxImage1, dxImage2, dxImage3};
            for (int i = 0; i < 3 && i < m_report->Images.size(); ++i)
                images[i]->setText(m_report->Images.at(i));
        }
        dxReportName->setText(m_report->Title);
        dtpStartDate->setDate(m_report->StartDate.Date());
        dtpEndDate->setDate(m_report->EndDate.Date());
        // The pickers hold the day alone; the report keeps the time of day it came with, and a new one
        // gets the present time when it is saved.
        m_startTime = newReport ? QTime() : m_report->StartDate.Time();
        // A default QTime is invalid, unlike midnight. SaveTravelReport therefore keeps a stored
        // 00:00 and puts in the present time only for a new report.
        m_endTime = newReport ? QTime() : m_report->EndDate.Time();
        cbPublished->setChecked(m_report->Published);
        LoadDiveLogLists();
        // Fills the sites too, once the locations have been read.
        SetupLocationList();
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::SetDB:", e);
    }
}

// Runs when the user picks a country: rebuilds the state list for it and then copies all the
// controls into the record.
void TfraVSTravelReport::CountryChange()
{
    try {
        const QSignalBlocker quiet(State);
        State->clear();
        if (Country->currentIndex() >= 0 && Country->currentText() == USCountryName()) {
            State->addItems(m_state);
            // Clears the first state that addItems has selected, so that none is stored until the
            // user picks one.
            State->setCurrentIndex(-1);
            State->setEnabled(true);
        } else {
            State->setEnabled(false);
        }
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::CountryChange:", e);
        // After a failure the half-changed controls are not copied into the record.
        return;
    }
    // The state box has no choice at this point, so the record's state becomes empty with every
    // change of country.
    SaveTravelReport();
}

void TfraVSTravelReport::StateChange()
{
    try {
        // A state belongs to the United States, so choosing one selects that country. The record
        // gets the state with the next SaveTravelReport.
        SetChoice(Country, m_country.CodeToIndex(QStringLiteral("US")));
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::StateChange:", e);
    }
}

// Returns the ITEMID of the current user's location with this name, or -1 when there is no single
// match. The name is passed as a parameter, so quotes in it do not disturb the SQL.
int TfraVSTravelReport::GetLocationID(const QString &name)
{
    try {
        if (m_db == nullptr || m_db->QuerySlot < 0)
            throw std::runtime_error("no data module");
        // Only the current user's places: the logbook's users are kept apart.
        const int rows = m_db->RefreshDataSet2(
            m_db->QuerySlot,
            QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = ? AND USERID = ? AND NAME = ?"),
            {kLocationType, m_db->CurrentUserId, name});
        // Two locations with the same name give two rows, and then neither is taken.
        if (rows != 1)
            return -1;
        return m_db->ReadField(m_db->QuerySlot, QStringLiteral("ITEMID")).toInt();
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::GetLocationID: ", e);
        // A failed query counts as an unknown location for the caller, after the message.
        return -1;
    }
}

// Fills a box with the NAME of each row and selects chosenName. The slot is the caller's member,
// so the data set made by the first call serves the later ones. Errors are thrown for the caller
// to report under its own name.
void TfraVSTravelReport::FillPlaces(int &slot, QComboBox *box, const QString &sql, const QVariantList &params,
                                    const QString &chosenName)
{
    const QSignalBlocker quiet(box);
    box->clear();
    if (m_db == nullptr)
        throw std::runtime_error("no data module");
    // The slot is made on first use and queried again afterwards.
    if (slot < 0) {
        // A negative result stays in the caller's slot, so the next call tries to create the data
        // set again.
        slot = m_db->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, params);
        if (slot < 0)
            throw std::runtime_error("the list cannot be read");
        m_db->OpenDataSet(slot);
    } else {
        m_db->RefreshDataSet2(slot, sql, params);
    }
    // Stays -1 when the name is not among the rows or there are no rows.
    int chosen = -1;
    for (m_db->FirstDataSetRecord(slot); !m_db->GetDataSet(slot)->Eof(); m_db->NextDataSetRecord(slot)) {
        const QString name = m_db->ReadFieldAsString(slot, QStringLiteral("NAME"));
        // The count before adding is the index the new entry will get: with four entries in the
        // box, the match becomes index 4. The comparison is exact, and of equal names the last one
        // is selected.
        if (name == chosenName)
            chosen = box->count();
        box->addItem(name);
    }
    // Set even when it is -1, because the first entry added to an empty box is selected by itself.
    box->setCurrentIndex(chosen);
}

// Looks up the id of the chosen location, lists the user's locations and then the sites. A name
// that is missing from the list shows as no choice, but m_locationName keeps it and it is saved
// again.
void TfraVSTravelReport::SetupLocationList()
{
    try {
        // Comes before SetupSiteList, which uses m_locationId as the parent of the sites.
        m_locationId = GetLocationID(m_locationName);
        if (m_db == nullptr)
            throw std::runtime_error("no data module");
        FillPlaces(m_locationSlot, Location,
                   QStringLiteral("SELECT ITEMID, NAME FROM ITEMS WHERE TYPE = ? AND USERID = ?"),
                   {kLocationType, m_db->CurrentUserId}, m_locationName);
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::SetupLocationList -> ", e);
        // Without the locations, the site list stays as it was.
        return;
    }
    SetupSiteList();
}

// Lists the sites below the chosen location and, through the OR, any site with the chosen name.
// The report's site therefore stays in the list even when it lies under another parent or the
// location was not found and m_locationId is -1.
void TfraVSTravelReport::SetupSiteList()
{
    try {
        if (m_db == nullptr)
            throw std::runtime_error("no data module");
        FillPlaces(
            m_siteSlot, Site,
            QStringLiteral(
                "SELECT ITEMID, NAME FROM ITEMS WHERE TYPE = ? AND USERID = ? AND (PARENT = ? OR NAME = ?)"),
            {kSiteType, m_db->CurrentUserId, m_locationId, m_siteName}, m_siteName);
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::SetupSiteList -> ", e);
    }
}

// Notes the chosen name and reads both lists again for it. m_siteName is not cleared, so the
// earlier site can still be listed and selected through its name.
void TfraVSTravelReport::LocationChange()
{
    try {
        m_locationName = Location->currentText();
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::LocationChange :", e);
        return;
    }
    SetupLocationList();
}

// No other list depends on the site, so its name is only kept for the next save.
void TfraVSTravelReport::SiteChange()
{
    try {
        m_siteName = Site->currentText();
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::SiteChange :", e);
    }
}

// Copies the controls into the record in memory and sends nothing; btnSaveClick hands the record
// on afterwards. The logs are not copied here because btnToClick and btnFromClick change them in
// the record directly.
void TfraVSTravelReport::SaveTravelReport()
{
    try {
        if (m_report == nullptr)
            throw std::runtime_error("no travel report");
        m_report->Title = dxReportName->text();
        // A day and a time of day as they stand, in no time zone: no daylight-saving gap moves them.
        const QTime now = QTime::currentTime();
        // A report that came with 14:30 keeps 14:30 on whatever day is picked. For a new one both
        // dates use the single reading of the clock above, so they get the same time of day.
        m_report->StartDate = TDateTime::FromQDateTime(
            QDateTime(dtpStartDate->date(), m_startTime.isValid() ? m_startTime : now, Qt::UTC));
        m_report->EndDate = TDateTime::FromQDateTime(
            QDateTime(dtpEndDate->date(), m_endTime.isValid() ? m_endTime : now, Qt::UTC));
        const int country = Country->currentIndex();
        // With no country chosen the index is -1, and an empty code is stored instead of asking
        // the table.
        m_report->Country = country >= 0 ? m_country.GetCountryCode(country) : QString();
        const int state = State->currentIndex();
        m_report->State = state >= 0 && State->count() > 0 ? m_state.GetStateCode(state) : QString();
        // Location and site come from the kept names, not from the boxes, which show no choice for
        // a place the logbook does not have.
        m_report->Location = m_locationName;
        m_report->Site = m_siteName;
        m_report->Report = txtReport->toPlainText();
        m_report->Published = cbPublished->isChecked();
        // Emptied first, or every save would append the images once more.
        m_report->Images.clear();
        for (const QLineEdit *image : {dxImage1, dxImage2, dxImage3})
            if (!image->text().isEmpty())
                m_report->Images << image->text();
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::SaveTravelReport:", e);
    }
}

void TfraVSTravelReport::btnSaveClick()
{
    // The record must be up to date before OnTravelReport receives it.
    SaveTravelReport();
    // The flag stays: a second click sends the same report again in the same way.
    if (OnTravelReport)
        OnTravelReport(this, m_report, true, m_newReport);
}

// Rebuilds both lists from the record, which holds the real state: changes go into its lists first
// and are then shown by calling this.
void TfraVSTravelReport::LoadDiveLogLists()
{
    try {
        // Cleared before the test for a record, so that without one both lists are empty.
        dxDiveLogsListIN->clear();
        dxDiveLogsListALL->clear();
        if (m_report == nullptr)
            return;
        // With sorting on, each added row would be moved to its sorted place at once; it is
        // switched off until all rows are in.
        dxDiveLogsListIN->setSortingEnabled(false);
        dxDiveLogsListALL->setSortingEnabled(false);
        for (qsizetype i = 0; i < m_report->LogIds.size(); ++i)
            AddRow(dxDiveLogsListIN, m_report->LogIds.at(i), At(m_report->LogNames, i),
                   At(m_report->LogDates, i));
        // Compared by name alone: a log already in the report is not offered again.
        for (qsizetype i = 0; i < m_report->OwnLogIds.size(); ++i) {
            const QString name = At(m_report->OwnLogNames, i);
            // Column 1 is the name. With "Dive 12" in the report, the user's own "Dive 12" is
            // skipped, while "dive 12" is still offered.
            if (!dxDiveLogsListIN->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 1).isEmpty())
                continue;
            AddRow(dxDiveLogsListALL, m_report->OwnLogIds.at(i), name, At(m_report->OwnLogDates, i));
        }
        // Switching it on again sorts the rows by the column the user last chose, if there is one.
        dxDiveLogsListIN->setSortingEnabled(true);
        dxDiveLogsListALL->setSortingEnabled(true);
    } catch (const std::exception &e) {
        Report("TfraVSTravelReport::LoadDiveLogLists -> ", e);
    }
}

// Appends each selected log to the record's ids, names and dates, one entry in each list, and then
// shows the result.
void TfraVSTravelReport::btnToClick()
{
    if (m_report == nullptr)
        return;
    for (const QTreeWidgetItem *row : dxDiveLogsListALL->selectedItems()) {
        m_report->LogIds << row->text(0);
        m_report->LogNames << row->text(1);
        m_report->LogDates << row->text(2);
    }
    // Runs after the loop because it deletes the rows that the loop reads. The added logs now
    // match by name and disappear from the right-hand list.
    LoadDiveLogLists();
}

// Takes the selected logs out of the record. The list may be sorted differently from the record,
// so the row's number is of no use and the name is searched instead.
void TfraVSTravelReport::btnFromClick()
{
    if (m_report == nullptr)
        return;
    for (const QTreeWidgetItem *row : dxDiveLogsListIN->selectedItems()) {
        const qsizetype position = m_report->LogNames.indexOf(row->text(1));
        // Skips a name that the record does not hold.
        if (position < 0)
            continue;
        // The position found among the names applies to all three lists. With names A, B and C,
        // removing B takes entry 1 from the ids and dates as well, so A and C keep theirs.
        m_report->LogNames.removeAt(position);
        // The ids, and likewise the dates below, may be shorter than the names, and then there is
        // nothing to remove.
        if (position < m_report->LogIds.size())
            m_report->LogIds.removeAt(position);
        if (position < m_report->LogDates.size())
            m_report->LogDates.removeAt(position);
    }
    // A removed log appears on the right again only if it is among the user's own logs in the
    // record.
    LoadDiveLogLists();
}

// Shared by the three browse buttons. The dialog starts in the user's pictures folder, and the
// field changes only when a file was chosen; the record gets the name with the next
// SaveTravelReport.
void TfraVSTravelReport::BrowseImage(QLineEdit *field, const char *prefix)
{
    try {
        platform::FileOpenRequest request;
        request.filter = QLatin1String(ImageFilter);
        request.initialFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (const auto chosen = platform::Dialogs().OpenFileName(request))
            field->setText(*chosen);
    } catch (const std::exception &e) {
        // The prefix tells which button's handler failed.
        Report(prefix, e);
    }
}

void TfraVSTravelReport::btnBrowseImage1Click()
{
    BrowseImage(dxImage1, "TfraVSTravelReport::btnBrowseImage1Click :");
}

void TfraVSTravelReport::btnBrowseImage2Click()
{
    BrowseImage(dxImage2, "TfraVSTravelReport::btnBrowseImage2Click :");
}

void TfraVSTravelReport::btnBrowseImage3Click()
{
    BrowseImage(dxImage3, "TfraVSTravelReport::btnBrowseImage3Click :");
}
