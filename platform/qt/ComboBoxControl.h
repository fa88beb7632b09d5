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

    // Appends an entry; its index, or -1 when refused. The edit field keeps its
    // text. Adding, inserting, deleting and attaching values are virtual so that
    // a box that refuses them can stand in for one out of memory.
    virtual int AddString(const std::u16string& text);
    // Inserts at index (0 = top, -1 = end); the index received, or -1 when
    // refused (an index beyond the end). The selection stays with its entry.
    virtual int InsertString(int index, const std::u16string& text);
    // False for an index out of range. Deleting the selected entry leaves nothing
    // selected; the edit field keeps its text.
    virtual bool DeleteString(int index);
    int GetCount() const;
    std::u16string GetLBText(int index) const;
    virtual bool SetItemData(int index, std::uintptr_t value);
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

    // The id under which the dialog knows the box; carried by SelectionChanged.
    void SetControlId(int id) { controlId_ = id; }
    int ControlId() const { return controlId_; }

signals:
    void SelectionChanged(int controlId);

protected:
    // Enter, Escape and F1 belong to the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class EditTextKeeper;

    int selected_ = -1;
    int controlId_ = -1;
};

} // namespace Platform_ns
