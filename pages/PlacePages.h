// The gear, location and site pages: each edits the item on which the logbook tree's data set stands
// with data-aware editors and shows the picture whose full path the item keeps in NOTES. The location and
// site pages also list the user's dives at that place (tied by the place's name in the dive's location or
// site text, passed as a query parameter) and ask the main window to show a clicked dive; leaving the
// gear's name renames every link to that gear.
//
// What the main window relies on: SetDB at log-in (with its notifier for the two place pages), then the
// page brought to the front when an item of its kind is selected; for a location or a site also ReLoad.
#pragma once

#include "Notifier.h"

#include <QFrame>
#include <QImage>

#include <functional>

class QFormLayout;
class QLabel;
class QListView;
class QPushButton;
class TDBDateEdit;
class TDBEdit;
class TDBMemo;
class TDataAwareModel;
class TNembo9Data;
class TViewerImage;

// The part the three pages share: the picture path, the picture, "View Image..." and "Browse...".
class TfraPicturePage : public QFrame
{
    Q_OBJECT
public:
    void txtFilenameChange();
    void btnBrowseClick();
    void btnShowImageClick();
    void FrameResize();

    TDBEdit *txtFilename() const { return m_path; }
    TViewerImage *imgLocation() const { return m_image; }
    QPushButton *btnShowImage() const { return m_view; }
    QPushButton *btnBrowse() const { return m_browse; }
    // Whether a picture was loaded for the current row (shown when the page has room for it).
    bool HasPicture() const { return !m_picture.isNull(); }

    // The height below which the picture has no room and "View Image..." takes its place.
    static constexpr int MinimumPictureRoom = 40;

protected:
    // kind: the TYPE whose rows the page shows a picture for.
    TfraPicturePage(QWidget *owner, int kind);
    // The texts of the page in the language in force; each page adds its own to the picture part's.
    virtual void retranslateUi();
    void changeEvent(QEvent *event) override;
    // The page's reload as the path edit's change runs it, with the page's own failure rule.
    virtual void PathChanged() = 0;
    virtual QString ViewerCaption() const = 0;
    // The picture box and "View Image..." at the same place, for the page's layout.
    QWidget *PictureArea() const { return m_area; }
    QLabel *PictureLabel();
    void BindPath(TNembo9Data *data);
    // Algorithm of every page: the picture of the current row when its TYPE is the page's kind.
    // Returns false when the row is of another kind (nothing changed).
    bool LoadPicture();
    int CurrentType() const;
    // Runs a handler that the event loop calls; an error it raises goes to the default error report.
    void Guarded(const char *handler, const std::function<void()> &body);
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TNembo9Data *m_data = nullptr;

private:
    void ShowPictureOrButton();

    int m_kind;
    QImage m_picture;
    TDBEdit *m_path;
    QWidget *m_area;
    TViewerImage *m_image;
    QPushButton *m_view;
    QPushButton *m_browse;
    QLabel *m_pictureLabel = nullptr;
};

class TfraGear : public TfraPicturePage
{
    Q_OBJECT
public:
    explicit TfraGear(QWidget *owner = nullptr);

    void SetDB(TNembo9Data *data);
    void ReLoad();
    void dxNameExit();

    TDBEdit *dxName() const { return m_name; }
    TDBEdit *dxSerial() const { return m_serial; }
    TDBEdit *dxManufacturer() const { return m_manufacturer; }
    TDBEdit *dxPhone() const { return m_phone; }
    TDBDateEdit *dxDate() const { return m_date; }
    TDBEdit *dxCost() const { return m_cost; }
    TDBEdit *dxLastService() const { return m_lastService; }
    TDBEdit *dxNextService() const { return m_nextService; }
    TDBMemo *dxNotes() const { return m_notes; }

protected:
    void PathChanged() override { ReLoad(); }
    QString ViewerCaption() const override;
    void retranslateUi() override;

private:
    QFormLayout *m_form;
    TDBEdit *m_name, *m_serial, *m_manufacturer, *m_phone, *m_cost, *m_lastService, *m_nextService;
    TDBDateEdit *m_date;
    TDBMemo *m_notes;
};

// The location and site pages: a place with its name, notes, picture and the dives made there.
class TfraPlacePage : public TfraPicturePage
{
    Q_OBJECT
public:
    void SetDB(TNembo9Data *data, MNotifier *owner);
    void dxDiveListClick();

    TDBEdit *dxPlaceName() const { return m_name; }
    TDBMemo *dxPlaceNotes() const { return m_notes; }
    QListView *dxDiveList() const { return m_diveList; }
    int DiveListSlot() const { return m_slot; }

protected:
    // diveColumn: the dive-log column that holds the place's name; ordered: the list by start time.
    TfraPlacePage(QWidget *owner, int kind, const char *diveColumn, bool ordered);
    void LoadDives();
    QString ViewerCaption() const override;
    void retranslateUi() override;
    // The captions of the name and notes rows, which differ between the two pages.
    void SetPlaceCaptions(const QString &nameCaption, const QString &notesCaption);

    MNotifier *m_owner = nullptr;

private:
    QString m_diveColumn;
    bool m_ordered;
    QFormLayout *m_form;
    QLabel *m_divesLabel;
    TDBEdit *m_name;
    TDBMemo *m_notes;
    QListView *m_diveList;
    TDataAwareModel *m_diveModel;
    int m_slot = -1;
};

class TfraLocation : public TfraPlacePage
{
    Q_OBJECT
public:
    explicit TfraLocation(QWidget *owner = nullptr);
    void SetDB(TNembo9Data *data, MNotifier *owner);
    void ReLoad();
    TDBEdit *dxLocationName() const { return dxPlaceName(); }
    TDBMemo *dxLocationNotes() const { return dxPlaceNotes(); }

protected:
    void PathChanged() override { ReLoad(); }
    void retranslateUi() override;
};

class TfraSite : public TfraPlacePage
{
    Q_OBJECT
public:
    explicit TfraSite(QWidget *owner = nullptr);
    void SetDB(TNembo9Data *data, MNotifier *owner);
    void ReLoad();
    TDBEdit *dxSiteName() const { return dxPlaceName(); }
    TDBMemo *dxSiteNotes() const { return dxPlaceNotes(); }

protected:
    void PathChanged() override { ReLoad(); }
    void retranslateUi() override;
};
