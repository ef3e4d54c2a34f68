// The picture viewer: one picture, fitted to the window or at its own size with scroll bars. The site,
// location, gear and dive-log pages show a picture through it:
//   ShowImageViewer(this, caption, QImage(fileName));
// which creates the viewer (held in frmImageViewer meanwhile), opens it fitted and modally, and frees it.
#pragma once

#include <QDialog>
#include <QImage>

class QCheckBox;
class QScrollArea;
class TViewerImage;

class TfrmImageViewer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImageViewer(QWidget *owner = nullptr);

    // Shows the picture, fitted: a new picture always opens with "Fit to page" checked.
    void SetPicture(const QImage &picture);
    // Fitted: the picture is scaled down to the window keeping its aspect ratio (a smaller one keeps its
    // size) and centred; else at its own size, and the scroll box scrolls.
    void chkFitClick(QObject *sender);

    // The picture's own size, as last given to SetPicture.
    int NaturalWidth() const { return m_naturalWidth; }
    int NaturalHeight() const { return m_naturalHeight; }

    QWidget *Panel1;
    QCheckBox *chkFit;
    QScrollArea *imgPanel;
    TViewerImage *Image3;
    // The title and the check box in the language in force.
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    int m_naturalWidth = 0;
    int m_naturalHeight = 0;
};

// The image of the viewer: draws the picture centred, scaled down to fit when proportional.
class TViewerImage : public QWidget
{
    Q_OBJECT
public:
    explicit TViewerImage(QWidget *owner = nullptr);
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }
    void SetProportional(bool proportional);
    bool Proportional() const { return m_proportional; }
    // Where the picture is drawn, in the image's coordinates.
    QRect PictureRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    bool m_proportional = false;
};

// The viewer while its caller shows it; null otherwise.
extern TfrmImageViewer *frmImageViewer;

// Creates a viewer owned by the caller's window, captions it, opens the picture fitted and modally, and
// frees it when it is closed.
void ShowImageViewer(QWidget *owner, const QString &caption, const QImage &picture);
