// The column customizer: a resident dialog in which the diver shows, hides and reorders the columns of a
// data-bound list from position 4 on (the first four hold columns that are never offered) and stores the
// list's layout. Moves reach the list at once; visibility only with "Ok", which also stores the layout.
// "Reset defaults" is shown inactive: what defaults it would restore is not settled.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
#include "DBColumnList.h"

class TfrmCustomizeColumns : public QDialog
{
    Q_OBJECT
public:
    static constexpr int FirstOffered = 4;

    explicit TfrmCustomizeColumns(QWidget *owner = nullptr);

    // The entries follow the list's captions while the dialog is open (a language change).
    void SetGrid(TDBColumnList *grid);

    QListWidget *lbColumns() const { return m_list; }
    QPushButton *btnMoveUp() const { return m_moveUp; }
    QPushButton *btnMoveDown() const { return m_moveDown; }
    QPushButton *btnShow() const { return m_show; }
    QPushButton *btnHide() const { return m_hide; }
    QPushButton *btnReset() const { return m_reset; }
    QPushButton *btnOk() const { return m_ok; }

    void lbColumnsChange();
    void MoveUpClick();
    void MoveDownClick();
    void ShowClick();
    void HideClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void ShowCaptions();
    void FormShow();
    int ColumnOf(const QListWidgetItem *item) const;
    // Moves the selected entry's column by one place and its entry with it.
    void MoveSelected(int step);

    QPointer<TDBColumnList> m_grid;
    QListWidget *m_list;
    QPushButton *m_moveUp, *m_moveDown, *m_show, *m_hide, *m_reset, *m_ok;
    QLabel *m_visible, *m_hint;
    QMetaObject::Connection m_captions;
};

extern QPointer<TfrmCustomizeColumns> frmCustomizeColumns;
