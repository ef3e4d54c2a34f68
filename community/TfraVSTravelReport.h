// The travel report page of the main window's bottom area: edits the community panel's one travel report
// record (name, period, country and US state, a location and site of the logbook, text, published flag,
// image names and the linked service logs) and asks the owner to send it.
//
// What the owner (the main window) relies on: SetDB when it hands out the data module; SetTravelReport
// after bringing the page up, with the panel's record, which outlives the page's use of it and is never
// freed here; OnTravelReport(page, record, true, new report) when the save button is clicked, upon which
// the owner has the panel send the record.
//
//   TfraVSTravelReport page(bottomArea);
//   page.SetDB(&data);
//   page.OnTravelReport = [&](QObject *, Nembo9TravelReport *, bool send, bool) { if (send)
//   panel.SendTravelReport(); }; page.SetTravelReport(panel.m_report.get(), true);
#pragma once

#include "community/CommunityRecords.h"
#include "datastore/CountryLists.h"

#include <QFrame>
#include <QTime>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TNembo9Data;

class TfraVSTravelReport : public QFrame
{
    Q_OBJECT
public:
    explicit TfraVSTravelReport(QWidget *owner = nullptr);

    void SetDB(TNembo9Data *db);
    void SetTravelReport(Nembo9TravelReport *report, bool newReport);

    // Published handlers.
    void CountryChange();
    void StateChange();
    void LocationChange();
    void SiteChange();
    void SaveTravelReport();
    void btnSaveClick();
    void btnBrowseImage1Click();
    void btnBrowseImage2Click();
    void btnBrowseImage3Click();
    void btnToClick();
    void btnFromClick();

    // Further operations.
    void SetupLocationList();
    void SetupSiteList();
    // The item id of the current user's one location of that name; -1 for none or several.
    int GetLocationID(const QString &name);
    void LoadDiveLogLists();

    // The members, in the order the owner knows them.
    TCountry m_country;
    TState m_state;
    TNembo9Data *m_db = nullptr;
    int m_locationSlot = -1;
    int m_siteSlot = -1;
    int m_locationId = -1;
    QString m_locationName;
    QString m_siteName;
    bool m_newReport = true;
    std::function<void(QObject *sender, Nembo9TravelReport *report, bool send, bool newReport)>
        OnTravelReport;
    Nembo9TravelReport *m_report = nullptr;

    // Controls.
    QTabWidget *pagesVSTravelReport = nullptr;
    QWidget *tabReportDetails = nullptr;
    QLineEdit *dxReportName = nullptr;
    QDateEdit *dtpStartDate = nullptr;
    QDateEdit *dtpEndDate = nullptr;
    QComboBox *Country = nullptr;
    QComboBox *State = nullptr;
    QComboBox *Location = nullptr;
    QComboBox *Site = nullptr;
    QLabel *lblImage[3] = {};
    QLineEdit *dxImage1 = nullptr;
    QLineEdit *dxImage2 = nullptr;
    QLineEdit *dxImage3 = nullptr;
    QPushButton *btnBrowseImage1 = nullptr;
    QPushButton *btnBrowseImage2 = nullptr;
    QPushButton *btnBrowseImage3 = nullptr;
    QPlainTextEdit *txtReport = nullptr;
    QCheckBox *cbPublished = nullptr;
    QPushButton *btnSave = nullptr;
    QWidget *tabDiveLogs = nullptr;
    QGroupBox *grpDiveLogsIN = nullptr;
    QTreeWidget *dxDiveLogsListIN = nullptr;
    QGroupBox *grpDiveLogsALL = nullptr;
    QTreeWidget *dxDiveLogsListALL = nullptr;
    QPushButton *btnTo = nullptr;
    QPushButton *btnFrom = nullptr;

    // The image dialog's filter, in the class library's form.
    static constexpr const char *ImageFilter = "Bitmaps|*.bmp|GIF|*.gif|JPG|*.jpg";

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    // The save button's caption: a new report is saved, a fetched one updated.
    void ShowSaveCaption();
    // The grid's field labels and their English texts, set again on a change of language.
    std::vector<std::pair<QLabel *, const char *>> m_fieldLabels;

    // The time of day of the shown report's start and end, which the date pickers do not hold; invalid
    // for a new report, which takes the present time.
    QTime m_startTime;
    QTime m_endTime;

    void BrowseImage(QLineEdit *field, const char *prefix);
    // Fills the location or site list from its slot's rows and chooses the row of that name.
    void FillPlaces(int &slot, QComboBox *box, const QString &sql, const QVariantList &params,
                    const QString &chosenName);
    // Sets a list's choice without running its change handler.
    void SetChoice(QComboBox *box, int index);
    QString USCountryName() const { return m_country.CodeToCountryName(QStringLiteral("US")); }
};
