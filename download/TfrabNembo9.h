// The device settings page on the main window's device tab: what the dive-computer panel knows of the
// shown device (model, serial number, version, personal information, dive and free-dive history), the
// settings the shown model accepts, the COM ports (a change is stored at once as the last good port) and
// the COM delay of the INI file. The page talks to no device itself: the newer family is written by the
// panel (OnUpdateSettings), the older families through the legacy transfer library. Every rule of the
// page keys on the text of lblModel, which the panel writes.
#pragma once

#include "RetranslatedTexts.h"

#include <QFrame>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TKVR;

class TfrabNembo9 : public QFrame
{
    Q_OBJECT
public:
    explicit TfrabNembo9(QWidget *owner = nullptr);
    ~TfrabNembo9() override;

    // Applies the model rules, unticks every setting and refills the port list (no Bluetooth port).
    void RefreshPorts();
    // Every text of the page in the language in force.
    void retranslateUi();
    void chkChangePInfoClick();
    void cmbPortChange();
    void btnUpdateNembo9Click();

    // Whether the model label's text names a model of the newer family, for the write and for the rules.
    static bool IsNewerFamily(const QString &modelText);

    std::function<void()> OnUpdateSettings;
    std::function<void()> OnReadDevice;
    int FTransferFamily = 0;
    bool FRefreshing = false;
    std::unique_ptr<TKVR> FKVR;

    // --- controls
    QGroupBox *grpDeviceInfo, *gprDiveHistory, *grpSettings, *gprPortNumber;
    QLabel *lblModel, *lblSerial, *lblVersion, *lblPersonalInfo;
    QLabel *lbltotalDives, *lblmaxDepth, *lbltotalDiveTime;
    QFrame *panFreedive;
    QLabel *lblFreeHeading, *lblFreeMax, *lblfreedives, *Label10, *Label9, *Label12;
    QLabel *txtFreeMax, *txtFreeTime, *txtFreeCount, *txtDeepest, *txtLongest;
    QCheckBox *chkResetMaxDepth, *chkResetFreeDive, *chkResetDiveTime, *chkResetFreeTotalDives,
        *chkResetFreeDiveTime, *chkResetFreeDeepestdive, *chkResetFreeLongestdive, *chkChangeSampleRate,
        *chkChangePInfo;
    QComboBox *cmbSampleRate;
    QLabel *lblsec;
    QLineEdit *txtPersonalInfo;
    QPushButton *btnUpdateNembo9;
    QComboBox *cmbPort;
    QSpinBox *txtCOMDelay;

protected:
    void changeEvent(QEvent *event) override;

private:
    TRetranslatedTexts m_texts;
    void BuildForm();
    std::array<QCheckBox *, 9> CheckBoxes() const;
};
