// The dive search dialog: its criteria, the parameterised search, the result grid with its column texts
// and footers, the copy to the clipboard and the double click that selects a dive in the logbook tree.
#include "Search.h"

#include "DataAwareModel.h"
#include "ImageList.h"
#include "WaitCursor.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/Clipboard.h"
#include "platform/RegionalSettings.h"
#include "platform/TDateTime.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

// Finds the current user's dives that meet the checked criteria and lists them in a grid with
// totals below. Each time the program shows the dialog, the device list is read again and a search
// runs; btnSearchClick builds the SQL text and its parameters, RunSlot opens or refreshes the data
// set, BindGrid hands it to the model, and the footers are worked out from the model's rows. The
// two data set slots are created on first use and then reused. SetDB has to come first: without a
// data module nothing is searched, and without a notifier a double click does nothing.
TfrmSearch *frmSearch = nullptr;

namespace
{

// The value of ITEMS.TYPE that marks a dive; both queries of the dialog filter on it.
constexpr int DiveLogType = 33;
// The value of Bookmarks.Type that the deco criterion looks for.
constexpr int DecoBookmarkType = 126;

// The grid's columns: the state image first (the model draws the state image in its first column), then
// every column bound to its ITEMS field; shown marks the columns the grid shows. The captions are shown in
// the language in force.
struct SearchColumn {
    const char *field;
    const char *caption;
    bool shown;
};
// The order is fixed by the col constants below and by the literal 6 used for the width of
// STARTTIME. A row inserted or moved here needs those numbers changed too, or the wrong column
// gets the special texts and footers.
constexpr SearchColumn SearchColumns[] = {
    {"ICONID", QT_TRANSLATE_NOOP("TfrmSearch", "Icon"), true},
    {"ITEMID", QT_TRANSLATE_NOOP("TfrmSearch", "Id"), false},
    {"TYPE", QT_TRANSLATE_NOOP("TfrmSearch", "Item type"), false},
    {"I_CUSTOM11", QT_TRANSLATE_NOOP("TfrmSearch", "Dive no."), true},
    {"I_CUSTOM23", QT_TRANSLATE_NOOP("TfrmSearch", "Dive"), false},
    {"NAME", QT_TRANSLATE_NOOP("TfrmSearch", "Name"), true},
    {"STARTTIME", QT_TRANSLATE_NOOP("TfrmSearch", "Date / Time"), true},
    {"DISTANCE", QT_TRANSLATE_NOOP("TfrmSearch", "Dive time"), true},
    {"T_CUSTOM1", QT_TRANSLATE_NOOP("TfrmSearch", "DC Model"), true},
    {"D_CUSTOM9", QT_TRANSLATE_NOOP("TfrmSearch", "Max. depth"), true},
    {"I_CUSTOM1", QT_TRANSLATE_NOOP("TfrmSearch", "Gas mode"), true},
    {"I_CUSTOM4", QT_TRANSLATE_NOOP("TfrmSearch", "Sample rate"), true},
    {"T_CUSTOM3", QT_TRANSLATE_NOOP("TfrmSearch", "Location"), true},
    {"T_CUSTOM4", QT_TRANSLATE_NOOP("TfrmSearch", "Site"), true},
    {"MEMO", QT_TRANSLATE_NOOP("TfrmSearch", "Notes"), false},
    {"T_CUSTOM12", QT_TRANSLATE_NOOP("TfrmSearch", "Custom 1"), false},
    {"T_CUSTOM13", QT_TRANSLATE_NOOP("TfrmSearch", "Custom 2"), false},
    {"T_CUSTOM14", QT_TRANSLATE_NOOP("TfrmSearch", "Custom 3"), false},
    {"T_CUSTOM15", QT_TRANSLATE_NOOP("TfrmSearch", "Custom 4"), false},
    {"T_CUSTOM16", QT_TRANSLATE_NOOP("TfrmSearch", "Custom 5"), false},
    {"T_CUSTOM10", QT_TRANSLATE_NOOP("TfrmSearch", "Visibility"), false},
    {"T_CUSTOM8", QT_TRANSLATE_NOOP("TfrmSearch", "Partner"), false},
    {"T_CUSTOM6", QT_TRANSLATE_NOOP("TfrmSearch", "Boat"), false},
    {"D_CUSTOM5", QT_TRANSLATE_NOOP("TfrmSearch", "Weight"), false},
    {"I_CUSTOM2", QT_TRANSLATE_NOOP("TfrmSearch", "Altitude mode"), false},
    {"I_CUSTOM3", QT_TRANSLATE_NOOP("TfrmSearch", "Personal setting"), false},
};
// Positions in SearchColumns, counted from 0 with the hidden columns included; they serve as the
// model's column numbers as well.
constexpr int colStateImage = 0;
constexpr int colName = 5;
constexpr int colDuration = 7;
constexpr int colMaxDepth = 9;
constexpr int colGasMode = 10;

// Seconds as the grid shows a dive time: a blank and hours:minutes:seconds.
QString DurationText(double seconds)
{
    // Rounded to whole seconds first: 3725.4 becomes 3725, shown as " 01:02:05". Hours are not
    // wrapped into days and two digits are only the minimum width, so a total of 360000 seconds
    // reads " 100:00:00".
    const qint64 whole = static_cast<qint64>(std::llround(seconds));
    return QStringLiteral(" %1:%2:%3")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Reads a cell as a number for the texts and the totals. A missing or null value counts as 0, and
// a value Qt cannot convert goes as text to MakeDouble.
double NumberOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : MakeDouble(value.toString(), false);
}

} // namespace

// The result grid's model: the data-aware model with the dialog's texts for the icon, depth, dive time and
// gas-mode columns.
class TSearchModel : public TDataAwareModel
{
public:
    TSearchModel(TfrmSearch *form) : TDataAwareModel(form), m_form(form) {}

    // Replaces only the display text, and only in four columns; other roles and columns keep the
    // base model's answer. The totals read CellValue instead, so they work with the stored numbers
    // and not with these texts.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid()) {
            switch (index.column()) {
            case colStateImage:
                // An empty text keeps the ICONID number from being written beside the state image.
                return QString();
            case colDuration:
                return TfrmSearch::colDurationGetText(CellValue(index, colDuration));
            case colMaxDepth:
                return m_form->colMaxDepthGetText(CellValue(index, colMaxDepth));
            case colGasMode:
                return TfrmSearch::colGasModeGetText(CellValue(index, colGasMode));
            }
        }
        return TDataAwareModel::data(index, role);
    }

private:
    TfrmSearch *m_form;
};

// The footer under the grid: the three summaries, each under its column, following the header's layout.
class TSearchFooter : public QWidget
{
public:
    TSearchFooter(QTreeView *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
        QHeaderView *header = grid->header();
        // The footer has no columns of its own and takes their places from the header while
        // painting, so a resized or moved column must trigger a repaint.
        connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
        connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    }
    void SetTexts(QHash<int, QString> texts)
    {
        m_texts = std::move(texts);
        update();
    }
    // Empty for a column without a text, which retranslateUi uses to tell whether a search has
    // filled the footer yet.
    QString Text(int column) const { return m_texts.value(column); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().mid().color());
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(palette().windowText().color());
        const QHeaderView *header = m_grid->header();
        // The grid's viewport and the footer are siblings under the form: both measured from the window.
        const int offset =
            m_grid->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
        // The hash has no fixed order, which does not matter because each text is drawn in the
        // cell of its own column.
        for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
            if (header->isSectionHidden(it.key()))
                continue;
            // Leaves 3 pixels free on either side: with offset 1, a section at 200 that is 100
            // wide gives a cell from 204 with width 94.
            const QRect cell(offset + header->sectionViewportPosition(it.key()) + 3, 0,
                             header->sectionSize(it.key()) - 6, height());
            painter.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, it.value());
        }
    }

private:
    // Not owned; the grid and the footer are both children of the dialog.
    QTreeView *m_grid;
    QHash<int, QString> m_texts;
};

TfrmSearch::TfrmSearch(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSearch"));
    resize(927, 656);

    auto *layout = new QVBoxLayout(this);
    grpOptions = new QGroupBox(this);
    grpOptions->setFixedHeight(185);
    layout->addWidget(grpOptions);

    auto *options = new QGridLayout(grpOptions);
    // The captions are set by retranslateUi.
    auto makeCheck = [this](const char *name) {
        auto *box = new QCheckBox(grpOptions);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    auto makeEdit = [this](const char *name) {
        auto *edit = new QLineEdit(grpOptions);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(9);
        edit->setFixedWidth(80);
        return edit;
    };
    auto makeDate = [this](const char *name) {
        auto *date = new QDateEdit(grpOptions);
        date->setObjectName(QLatin1String(name));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        date->setDate(QDate::currentDate());
        return date;
    };
    auto dash = [this]() { return new QLabel(QStringLiteral("-"), grpOptions); };

    // Qt's default tab order follows the order of creation, so moving these lines also changes how
    // the Tab key walks through the criteria.
    cbByDate = makeCheck("cbByDate");
    dteDateFrom = makeDate("dteDateFrom");
    dteDateTo = makeDate("dteDateTo");
    cbByDepth = makeCheck("cbByDepth");
    edtDepthMin = makeEdit("edtDepthMin");
    edtDepthMax = makeEdit("edtDepthMax");
    lblM_FT = new QLabel(grpOptions);
    cbByDiveTime = makeCheck("cbByDiveTime");
    edtDiveTime = makeEdit("edtDiveTime");
    edtDiveTimeMax = makeEdit("edtDiveTimeMax");
    cbByGasModel = makeCheck("cbByGasModel");
    dxGasModel = new QComboBox(grpOptions);
    dxGasModel->setObjectName(QStringLiteral("dxGasModel"));
    cbDeviceModel = makeCheck("cbDeviceModel");
    dxDeviceModel = new QComboBox(grpOptions);
    dxDeviceModel->setObjectName(QStringLiteral("dxDeviceModel"));
    dxDeviceModel->setMinimumWidth(160);
    // The device models are the logbook's own names.
    dxDeviceModel->setProperty("showsData", true);
    chkDeco = makeCheck("chkDeco");

    options->addWidget(cbByDate, 0, 0);
    options->addWidget(dteDateFrom, 0, 1);
    options->addWidget(dash(), 0, 2);
    options->addWidget(dteDateTo, 0, 3);
    options->addWidget(cbByDepth, 1, 0);
    options->addWidget(edtDepthMin, 1, 1);
    options->addWidget(dash(), 1, 2);
    options->addWidget(edtDepthMax, 1, 3);
    options->addWidget(lblM_FT, 1, 4);
    options->addWidget(cbByDiveTime, 2, 0);
    options->addWidget(edtDiveTime, 2, 1);
    options->addWidget(dash(), 2, 2);
    options->addWidget(edtDiveTimeMax, 2, 3);
    lblMinutes = new QLabel(grpOptions);
    lblMinutes->setObjectName(QStringLiteral("lblMinutes"));
    options->addWidget(lblMinutes, 2, 4);
    options->addWidget(cbByGasModel, 0, 6);
    options->addWidget(dxGasModel, 0, 7);
    options->addWidget(cbDeviceModel, 1, 6);
    options->addWidget(dxDeviceModel, 1, 7);
    options->addWidget(chkDeco, 2, 6);
    // The two empty stretch columns take up the spare width, so the criteria stay close to their
    // labels when the dialog is widened.
    options->setColumnStretch(5, 1);
    options->setColumnStretch(8, 1);

    btnSearch = new QPushButton(grpOptions);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    options->addWidget(btnSearch, 3, 0);
    lblCopyProfile = new QLabel(grpOptions);
    lblCopyProfile->setObjectName(QStringLiteral("lblCopyProfile"));
    lblCopyProfile->setCursor(Qt::PointingHandCursor);
    options->addWidget(lblCopyProfile, 3, 8, Qt::AlignRight | Qt::AlignBottom);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
    lblCopyProfile->installEventFilter(this);

    gridItems = new QTreeView(this);
    gridItems->setObjectName(QStringLiteral("gridItems"));
    gridItems->setRootIsDecorated(false);
    gridItems->setItemsExpandable(false);
    gridItems->setUniformRowHeights(true);
    gridItems->setAlternatingRowColors(true);
    gridItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(gridItems, 1);
    FModel = new TSearchModel(this);
    QList<TDataAwareColumn> columns;
    for (const SearchColumn &column : SearchColumns)
        columns.append(
            {QLatin1String(column.field), QCoreApplication::translate("TfrmSearch", column.caption)});
    FModel->SetColumns(columns);
    FModel->SetKeyField(QStringLiteral("ITEMID"));
    // Sorted by name without regard to case, as the logbook compares texts.
    FModel->SetCompare([this](int a, int b) {
        // Compares the cell texts of the two rows, so the order on screen is by name although the
        // query itself orders by other fields.
        return QString::compare(FModel->CellText(a, colName), FModel->CellText(b, colName),
                                Qt::CaseInsensitive);
    });
    FModel->SetSorted(true);
    gridItems->setModel(FModel);
    for (int column = 0; column < static_cast<int>(std::size(SearchColumns)); ++column)
        gridItems->setColumnHidden(column, !SearchColumns[column].shown);
    // The date column holds a whole date and time; retranslateUi widens each column to its caption.
    gridItems->setColumnWidth(colName, 180);
    // Measures a sample with two digits in every part that can have them, plus 24 pixels to spare.
    // The date is a count of days and the time a fraction of a day, so their sum is one date and
    // time.
    gridItems->setColumnWidth(
        6, gridItems->fontMetrics().horizontalAdvance(platform::DateTimeToStr(TDateTime(
               TDateTime::EncodeDate(2026, 12, 28).Val() + TDateTime::EncodeTime(22, 58, 58, 0).Val()))) +
               24);
    FFooter = new TSearchFooter(gridItems, this);
    layout->addWidget(FFooter);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    // The check boxes start unchecked, so their inputs start disabled; after that the click
    // handlers keep the two in step.
    for (QWidget *input :
         std::initializer_list<QWidget *>{dteDateFrom, dteDateTo, edtDepthMin, edtDepthMax, edtDiveTime,
                                          edtDiveTimeMax, dxGasModel, dxDeviceModel})
        input->setEnabled(false);

    // clicked is sent for a user's click but not for setChecked, so code that checks a box itself
    // must also call the matching handler to enable the inputs.
    connect(cbByDate, &QCheckBox::clicked, this, &TfrmSearch::cbByDateClick);
    connect(cbByDepth, &QCheckBox::clicked, this, &TfrmSearch::cbByDepthClick);
    connect(cbByDiveTime, &QCheckBox::clicked, this, &TfrmSearch::cbByDiveTimeClick);
    connect(cbByGasModel, &QCheckBox::clicked, this, &TfrmSearch::cbByGasModelClick);
    connect(cbDeviceModel, &QCheckBox::clicked, this, &TfrmSearch::cbDeviceModelClick);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmSearch::btnSearchClick);
    connect(gridItems, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // The clicked row has to become the current one first, because gridItemsDblClick takes no
        // index and reads ITEMID from the search slot's current record.
        FModel->SetCurrentIndex(index);
        gridItemsDblClick();
    });
    connect(btnClose, &QPushButton::clicked, this, [this]() { done(1); });
    // Comes last because it writes to the widgets, the model and the footer created above.
    retranslateUi();
}

void TfrmSearch::retranslateUi()
{
    setWindowTitle(tr("Search dives"));
    grpOptions->setTitle(tr("Search options"));
    cbByDate->setText(tr("Date:"));
    cbByDepth->setText(tr("Depth min:"));
    cbByDiveTime->setText(tr("Dive time:"));
    cbByGasModel->setText(tr("Gas model:"));
    cbDeviceModel->setText(tr("Device model:"));
    chkDeco->setText(tr("Deco"));
    lblMinutes->setText(tr("min"));
    btnSearch->setText(tr("&Search"));
    // Underlined as a link; the markup is not the translator's.
    lblCopyProfile->setText(QStringLiteral("<u>%1</u>").arg(tr("Copy to clipboard")));
    gridItems->setToolTip(tr("Double click to jump to wanted item"));
    btnClose->setText(tr("&Close"));
    ShowUnitAndGasModels();
    // Every shown column is at least as wide as its caption; the icon column is just as wide.
    for (int column = 0; column < static_cast<int>(std::size(SearchColumns)); ++column) {
        // The new caption must be in place before the header is asked for its size, or the width
        // would be measured for the old language.
        FModel->SetColumnCaption(column,
                                 QCoreApplication::translate("TfrmSearch", SearchColumns[column].caption));
        const int caption = gridItems->header()->sectionSizeHint(column);
        if (column == colStateImage)
            gridItems->setColumnWidth(column, caption);
        else if (!gridItems->isColumnHidden(column))
            gridItems->setColumnWidth(column, std::max(gridItems->columnWidth(column), caption));
    }
    // The summaries under the grid, once a search has given them.
    if (!FFooter->Text(colName).isEmpty())
        ShowFooters();
}

void TfrmSearch::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

TfrmSearch::~TfrmSearch()
{
    // The grid must not read the data module's slot while it goes.
    FModel->SetDataSource(nullptr);
}

bool TfrmSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblCopyProfile && event->type() == QEvent::MouseButtonRelease)
        lblCopyProfileClick();
    // The event is passed on after the copy, so the label still handles the release itself.
    return QDialog::eventFilter(watched, event);
}

void TfrmSearch::SetDB(TNembo9Data *data, MNotifier *notifier)
{
    FData = data;
    FNotifier = notifier;
    // The depth unit comes from the data module, so the label set in the constructor may change
    // now.
    ShowUnitAndGasModels();
    BindGrid();
}

void TfrmSearch::SetStateImages(const TImageList *images)
{
    FModel->SetStateImages(images, QStringLiteral("ICONID"));
}

void TfrmSearch::BindGrid()
{
    // Without a data module or before the first search there is no data set, and the grid is given
    // none.
    FModel->SetDataSource(FData != nullptr && FSearchSlot >= 0 ? FData->GetDataSetSource(FSearchSlot)
                                                               : nullptr);
}

void TfrmSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; that keeps the results as they are instead of searching again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmSearch::FormShow()
{
    FillDeviceModels();
    // Takes the previous results off the screen before the new search. It also leaves the model
    // without a data set, which is the condition on which btnSearchClick binds the grid again.
    FModel->SetDataSource(nullptr);
    FFooter->SetTexts({});
    btnSearchClick();
}

// Runs a query in the given slot and returns false only when the slot cannot be created. The slot
// is passed by reference so that the caller keeps the new number; after a failure it is still
// negative, and the next call tries to create it again.
bool TfrmSearch::RunSlot(int &slot, const QString &sql, const QVariantList &params)
{
    if (slot < 0) {
        slot = FData->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, params);
        if (slot < 0)
            return false;
        FData->OpenDataSet(slot);
        return true;
    }
    // An existing slot gets the new text and parameters together, since the criteria change both
    // from one search to the next.
    FData->RefreshDataSet2(slot, sql, params);
    return true;
}

void TfrmSearch::FillDeviceModels()
{
    // Clearing also drops the user's choice; the first entry added to the empty box becomes the
    // selected one.
    dxDeviceModel->clear();
    if (FData == nullptr)
        return;
    const QString sql =
        QStringLiteral("SELECT DISTINCT T_CUSTOM1 AS Name FROM ITEMS WHERE USERID = ? AND TYPE = ?");
    if (!RunSlot(FDeviceModelSlot, sql, {FData->CurrentUserId, DiveLogType}))
        return;
    const int count = FData->GetDataSetRecordCount(FDeviceModelSlot);
    // Reading starts from the first record and moves on once per entry, so the count and the
    // position must belong to the same slot.
    FData->FirstDataSetRecord(FDeviceModelSlot);
    for (int entry = 0; entry < count; ++entry) {
        dxDeviceModel->addItem(FData->ReadFieldAsString(FDeviceModelSlot, QStringLiteral("Name")));
        FData->NextDataSetRecord(FDeviceModelSlot);
    }
}

void TfrmSearch::btnSearchClick()
{
    if (FData == nullptr)
        return;
    const TWaitCursor wait;
    double depthMin = MakeDouble(edtDepthMin->text(), false);
    double depthMax = MakeDouble(edtDepthMax->text(), false);
    // D_CUSTOM9 is compared in metres, so limits typed in feet are converted first: 100 feet
    // become about 30.48.
    if (FData->DepthUnit == 1) {
        depthMin *= UnitFactors::MetresPerFoot;
        depthMax *= UnitFactors::MetresPerFoot;
    }

    QString sql = QStringLiteral("SELECT * FROM ITEMS WHERE USERID = ? AND TYPE = ?");
    // The parameters answer the question marks by position, so each criterion below must add its
    // condition and its values together and in the same order. With date and gas model checked the
    // list is user, type, first day, day after the last, gas model.
    QVariantList params{FData->CurrentUserId, DiveLogType};
    if (cbByDate->isChecked()) {
        // The "to" day counts whole: the pickers hold midnight, and a dive later that day is on it.
        sql += QStringLiteral(" AND STARTTIME >= ? AND STARTTIME < ?");
        // For 1 to 3 March the limits are 1 March 0:00 and 4 March 0:00: a dive on 3 March at
        // 18:00 is found, one at midnight on 4 March is not.
        params << TDateTime::FromQDate(dteDateFrom->date()).Val()
               << TDateTime::FromQDate(dteDateTo->date().addDays(1)).Val();
    }
    if (cbByDepth->isChecked()) {
        // BETWEEN includes both limits, and a minimum above the maximum finds no dive.
        sql += QStringLiteral(" AND D_CUSTOM9 BETWEEN ? AND ?");
        params << depthMin << depthMax;
    }
    if (cbByDiveTime->isChecked()) {
        sql += QStringLiteral(" AND DISTANCE BETWEEN ? AND ?");
        // The fields take minutes while DISTANCE is in seconds: 45 becomes 2700.
        params << 60 * MakeDouble(edtDiveTime->text(), false)
               << 60 * MakeDouble(edtDiveTimeMax->text(), false);
    }
    if (cbByGasModel->isChecked()) {
        sql += QStringLiteral(" AND I_CUSTOM1 = ?");
        // The place in the list is itself the stored value, so the order of the entries in
        // ShowUnitAndGasModels must match the cases of colGasModeGetText.
        params << dxGasModel->currentIndex();
    }
    if (cbDeviceModel->isChecked()) {
        sql += QStringLiteral(" AND T_CUSTOM1 = ?");
        params << dxDeviceModel->currentText();
    }
    if (chkDeco->isChecked()) {
        // Asking whether the dive is among the bookmarked ones keeps it to one row, where a join
        // would repeat it for each matching bookmark.
        sql += QStringLiteral(" AND ITEMID IN (SELECT DISTINCT logid FROM Bookmarks WHERE Type = ?)");
        params << DecoBookmarkType;
    }
    sql += QStringLiteral(" ORDER BY ICONID, I_CUSTOM3, STARTTIME");

    // Has to be noted before RunSlot, which fills in FSearchSlot when it creates the data set.
    const bool created = FSearchSlot < 0;
    // A search in an existing slot refreshes the data set the grid already shows, so binding is
    // needed only for a new slot or after FormShow has detached the grid.
    if (RunSlot(FSearchSlot, sql, params) && (created || FModel->DataSet() == nullptr))
        BindGrid();
    ShowFooters();
}

void TfrmSearch::ShowFooters()
{
    FFooter->SetTexts({{colName, colNameDrawSummaryFooter()},
                       {colDuration, colDurationDrawSummaryFooter()},
                       {colMaxDepth, colMaxDepthDrawSummaryFooter()}});
}

void TfrmSearch::ShowUnitAndGasModels()
{
    lblM_FT->setText(FData != nullptr && FData->DepthUnit == 1 ? FixString(12333) : FixString(12332));
    // The four gas models keep their places; only their texts follow the language.
    const QStringList models{FixString(12324), FixString(12325), FixString(12326), FixString(12327)};
    // The list is filled once; later calls only rename the entries, which leaves the user's choice
    // alone. On that first call chosen is -1, and setting it again undoes the automatic selection
    // of the first entry, so the box starts with nothing selected.
    if (dxGasModel->count() != models.size()) {
        const int chosen = dxGasModel->currentIndex();
        dxGasModel->clear();
        dxGasModel->addItems(models);
        dxGasModel->setCurrentIndex(chosen);
    } else {
        for (int i = 0; i < models.size(); ++i)
            dxGasModel->setItemText(i, models[i]);
    }
}

void TfrmSearch::gridItemsDblClick()
{
    // An empty result has no current record to read, so the double click ends here.
    if (FData == nullptr || FNotifier == nullptr || FSearchSlot < 0 ||
        FData->GetDataSetRecordCount(FSearchSlot) <= 0)
        return;
    const int itemId = FData->ReadField(FSearchSlot, QStringLiteral("ITEMID")).toInt();
    FNotifier->Notify(this, NotifyCode::SelectItem, itemId, -1);
}

QStringList TfrmSearch::ShownCaptions() const
{
    QStringList captions;
    // Skips hidden columns by the same test as ShownRows, so each cell of the copied table stands
    // under its caption.
    for (int column = 0; column < FModel->columnCount(); ++column)
        if (!gridItems->isColumnHidden(column))
            captions << FModel->headerData(column, Qt::Horizontal).toString();
    return captions;
}

QList<QStringList> TfrmSearch::ShownRows() const
{
    QList<QStringList> rows;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < FModel->columnCount(); ++column)
            if (!gridItems->isColumnHidden(column))
                texts << FModel->index(row, column).data().toString();
        rows << texts;
    }
    return rows;
}

void TfrmSearch::lblCopyProfileClick()
{
    QStringList lines{ShownCaptions().join(QLatin1Char('\t'))};
    for (const QStringList &row : ShownRows()) {
        // The loop works on copies of the cells, because replace changes the string it is called
        // on. A carriage return followed by a line feed turns into two blanks.
        QStringList cells;
        // A tab or line break inside a cell (a name typed with one) would split the row when read back.
        for (QString cell : row)
            cells << cell.replace(QLatin1Char('\t'), QLatin1Char(' '))
                         .replace(QLatin1Char('\r'), QLatin1Char(' '))
                         .replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << cells.join(QLatin1Char('\t'));
    }
    // A clipboard failure that arrives as a standard exception is shown to the user and ends only
    // the copy; the dialog and its results stay.
    try {
        platform::SystemClipboard().SetText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    } catch (const std::exception &e) {
        platform::ShowMessage(QString::fromUtf8(e.what()));
    }
}

namespace
{
// Makes the inputs follow the box in both directions; their contents are kept while disabled and
// count again once the box is checked.
void EnableWhileChecked(const QCheckBox *box, std::initializer_list<QWidget *> inputs)
{
    for (QWidget *input : inputs)
        input->setEnabled(box->isChecked());
}
} // namespace

void TfrmSearch::cbByDateClick()
{
    EnableWhileChecked(cbByDate, {dteDateFrom, dteDateTo});
}

void TfrmSearch::cbByDepthClick()
{
    EnableWhileChecked(cbByDepth, {edtDepthMin, edtDepthMax});
}

void TfrmSearch::cbByDiveTimeClick()
{
    EnableWhileChecked(cbByDiveTime, {edtDiveTime, edtDiveTimeMax});
}

void TfrmSearch::cbByGasModelClick()
{
    EnableWhileChecked(cbByGasModel, {dxGasModel});
}

void TfrmSearch::cbDeviceModelClick()
{
    EnableWhileChecked(cbDeviceModel, {dxDeviceModel});
}

QString TfrmSearch::colMaxDepthGetText(const QVariant &value) const
{
    const double metres = NumberOf(value);
    // A depth of 0 and a missing one look the same and leave the cell empty. Not static, unlike
    // the other two column texts, because DepthToStr belongs to the data module.
    if (metres == 0 || FData == nullptr)
        return QString();
    return FData->DepthToStr(metres);
}

QString TfrmSearch::colDurationGetText(const QVariant &value)
{
    const double seconds = NumberOf(value);
    return seconds == 0 ? QString() : DurationText(seconds);
}

QString TfrmSearch::colGasModeGetText(const QVariant &value)
{
    // NumberOf turns a missing value into 0, so a dive without a gas mode gets the text of mode 0.
    // Mode 4 has a text here but no entry in the criteria list.
    switch (static_cast<int>(NumberOf(value))) {
    case 0:
        return FixString(12324);
    case 1:
        return FixString(12325);
    case 2:
        return FixString(12326);
    case 3:
        return FixString(12327);
    case 4:
        return FixString(12404);
    default:
        return QStringLiteral(" ");
    }
}

QString TfrmSearch::colNameDrawSummaryFooter() const
{
    // Counts the model's rows, so it shows 0 when a search finds nothing.
    return FixString(13406) + QStringLiteral(": ") + QString::number(FModel->rowCount());
}

QString TfrmSearch::colDurationDrawSummaryFooter() const
{
    double sum = 0;
    // The index only names the row, and the column is passed separately. Dives of 2700 and 3300
    // seconds add up to 6000, shown as " 01:40:00"; a sum of 0 leaves the footer empty.
    for (int row = 0; row < FModel->rowCount(); ++row)
        sum += NumberOf(FModel->CellValue(FModel->index(row, 0), colDuration));
    return sum == 0 ? QString() : DurationText(sum);
}

QString TfrmSearch::colMaxDepthDrawSummaryFooter() const
{
    // Starting from 0 makes an empty result and one without depths end alike, with no footer text.
    // The comparison is in stored metres, and only the result is converted to text.
    double deepest = 0;
    for (int row = 0; row < FModel->rowCount(); ++row)
        deepest = std::max(deepest, NumberOf(FModel->CellValue(FModel->index(row, 0), colMaxDepth)));
    if (deepest == 0 || FData == nullptr)
        return QString();
    return FixString(265) + QLatin1Char(' ') + FData->DepthToStr(deepest);
}
