#pragma once
// The editable drop-down box: entries with attached values, a current selection
// (none, or an index) and an edit field whose text a selection replaces. Typing
// in the field, or setting its text from code, clears the selection, so what the
// field shows is what is read. Enter inserts and completes nothing; it goes to
// the dialog.
#include <QComboBox>

#include <cstdint>
#include <string>

namespace Platform_ns {

class ComboBoxControl : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBoxControl(QWidget* parent = nullptr);

    // Appends an entry; its index, or -1 when refused.
    int AddString(const std::u16string& text);
    // Inserts at index (0 = top); the index received, or -1 when refused.
    int InsertString(int index, const std::u16string& text);
    bool DeleteString(int index);
    int GetCount() const;
    std::u16string GetLBText(int index) const;
    bool SetItemData(int index, std::uintptr_t value);
    std::uintptr_t GetItemData(int index) const;

    // -1 when nothing is selected.
    int GetCurSel() const;
    // Selects an entry (its text goes to the edit field); false when out of range.
    bool SetCurSel(int index);

    std::u16string GetWindowText() const;
    // Sets the edit field's text and clears the selection.
    void SetWindowText(const std::u16string& text);

    // Tells the parent dialog later, from its event queue, that the selection
    // changed, as a selection made by the user would.
    void PostSelectionChange();

signals:
    void SelectionChanged(int controlId);

private:
    int selected_ = -1;
};

} // namespace Platform_ns
