// The small modal dialog in which the diver gives the oxygen percentage of a gas change at a point of the
// profile chart. OK stores the change as a bookmark of type 135 through the data module's AddBookmark
// event; what follows (the cylinder figures, the views) is the chart's work.
//
//   TfrmAddGasChange dialog(chartFrame, {logId, sampleTime, depthInMetres});
//   if (dialog.exec() == QDialog::Accepted) ...   // the bookmark is stored by then
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

class TfrmAddGasChange : public QDialog
{
    Q_OBJECT
public:
    // The clicked point of the profile: the depth always in metres, whatever unit the chart shows.
    struct Point {
        int LogId = 0;
        int SampleTime = 0; // seconds
        double Depth = 0;   // metres
    };

    TfrmAddGasChange(QWidget *owner, const Point &point);

    // Stores the gas change and closes with OK. Catches nothing: a failure to store leaves the dialog
    // open with its value, and the caller's event boundary shows it.
    void btnOkClick();

    const Point &ClickedPoint() const { return m_point; }

    QLabel *Label3;
    QSpinBox *edtOxygen;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Point m_point;
};
