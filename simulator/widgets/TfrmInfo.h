// The simulator's about box: the program's four-part version and two memory lines (the physical memory in
// kilobytes and the memory load in per cent), read from /proc/meminfo when the box shows.
#pragma once

#include "simulator/widgets/DialogParts.h"

#include <QDialog>
#include <optional>

class QFormLayout;
class QLabel;
class QPushButton;

namespace sondrel
{

// Total physical memory and memory load as the about box shows them; no value when the file holds no
// MemTotal.
struct MemoryStatus {
    qulonglong totalBytes = 0;
    int loadPercent = 0;
};
std::optional<MemoryStatus> ReadMemoryStatus(const QString &meminfoPath);
// "1,048,576 KB" (the user's thousand separator) and "37 %".
QString TotalMemoryText(const MemoryStatus &status);
QString MemoryLoadText(const MemoryStatus &status);

class TfrmInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget *owner = nullptr);

    QLabel *lblAppName;
    QLabel *lblVer;
    QLabel *PhysMem;
    QLabel *FreeRes;
    QPushButton *btnClose;

    // The file the memory lines come from; tests point it at a fixture.
    QString meminfoPath = QStringLiteral("/proc/meminfo");

    void FormShow();
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_warning;
    QFormLayout *m_form;
};

inline TfrmInfo &frmInfo()
{
    return ProgramWide<TfrmInfo>();
}

} // namespace sondrel
