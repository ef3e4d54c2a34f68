// The settings row: a bold caption followed by a row of clickable words, one of which is the chosen value,
// drawn blue and bold (the others black and regular); a compact stand-in for a group of radio buttons that
// the simulation, log details and user pages use for units and modes.
//
// What owners rely on:
// - Items stand 35 pixels apart in the order they were added, the first at the width the row had before
//   the first AddItem (SetCaptionWidth), whatever their indices and text widths; the row grows by 35
//   pixels per item.
// - OnChange runs whenever the choice changes, by a click or by SelectItem, with SelectedIndex already
//   holding the new index while the previous item is still drawn as chosen; choosing the chosen item again
//   does nothing.
// - Indices run from 0 to 254. An index outside them, or one without an item, is an index without an item:
//   AddItem returns -1 for it and SelectItem changes nothing, so a stored value such as 300 or -1 never
//   addresses a slot outside the row.
//
//   auto *gas = new TfraKelvSettingsUnits(page);
//   gas->Nimi->setText("Gas model");
//   gas->SetCaptionWidth(100);
//   gas->AddItem("Air", 0); gas->AddItem("Nitrox", 1);
//   gas->OnChange = [this](TfraKelvSettingsUnits *row) { GasChanged(row->SelectedIndex); };
//   gas->SelectItem(storedValue);
#pragma once

#include <QFrame>
#include <QString>

#include <array>
#include <functional>

class QLabel;

class TfraKelvSettingsUnits : public QFrame
{
    Q_OBJECT
public:
    static constexpr int MaxItems = 255;
    static constexpr int ItemSpacing = 35;

    explicit TfraKelvSettingsUnits(QWidget *owner = nullptr);
    ~TfraKelvSettingsUnits() override;

    void SetCaptionWidth(int width);
    // 0, or -1 when the index is outside 0 to 254 or the label cannot be made (the error is shown).
    int AddItem(const QString &text, int index);
    // A new text for an item (a change of language): its place and the choice stay; nothing for an index
    // without an item.
    void SetItemText(int index, const QString &text);
    void SelectItem(int index);
    // Nothing chosen (SelectedIndex -1, every item black); for an owner whose stored value has no item.
    void ClearSelection();
    void NimiClick(QLabel *label);

    QLabel *Item(int index) const; // null for an index without an item
    QSize sizeHint() const override { return size(); }

    QLabel *Nimi;
    std::function<void(TfraKelvSettingsUnits *sender)> OnChange;
    int SelectedIndex = -1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowChosen(int index, bool chosen);
    // Gives the label the font size that fits the row's widest word, and the other items the same size.
    void FitItem(QLabel *label);
    void Choose(int index); // SelectedIndex set; draws, tells the owner, then un-draws the previous

    std::array<QLabel *, MaxItems> m_items{};
};
