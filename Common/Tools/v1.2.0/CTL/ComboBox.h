#pragma once
// The base-folder box as a most-recently-used list: filled from the recent
// entries at start, read as the current base folder, and each folder a command
// uses is moved to the top. Entries are distinct only by exact text.
#include "Container/List.h"
#include "base/String.h"
#include "base/SysError.h"
#include "platform/qt/ComboBoxControl.h"

namespace CTL_ns {

using Base_ns::String_cl;
using Base_ns::SysError_cl;

class ComboBox_cl : public Platform_ns::ComboBoxControl {
public:
    explicit ComboBox_cl(QWidget* parent = nullptr) : ComboBoxControl(parent) {}

    virtual String_cl ClassName() const { return String_cl(u"ComboBox_cl"); }

    // Appends an entry; code 1 when the box refuses it.
    void AddItem(const String_cl& text);
    // Appends every text in list order, then selects the first entry. A null
    // list does nothing; an empty list on an empty box raises code 3.
    void AddItems(const Container_ns::List_tl<String_cl>* list);
    // Selects entry 0 and posts the selection-change notification to the
    // dialog; code 3 when the box is empty.
    void SelectFirst();
    // The selected entry's text, or what the edit field shows when none is
    // selected.
    String_cl GetText() const;
    // Makes text the selected first entry (codes 1 to 4).
    void InsertTop(const String_cl& text);
    // Moves an entry equal to text to the top and selects it; false when there
    // is none. Code 4 when the entry cannot be removed, 1 when it cannot be
    // inserted again (it is then gone), 2 when its value cannot be carried over.
    bool MoveToTop(const String_cl& text);

private:
    // The index of the first entry equal to text, or -1.
    int FindExact(const String_cl& text) const;
    SysError_cl MakeError(int code, int line) const;
};

} // namespace CTL_ns
