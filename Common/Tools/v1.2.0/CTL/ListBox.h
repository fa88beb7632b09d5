#pragma once
// The list box of the library: the platform's sorted list box with
// range-checked access to an entry's attached value and range-checked removal.
// The list owns every value: removing an entry releases what it carries.
#include "base/String.h"
#include "base/SysError.h"
#include "platform/qt/ListBoxControl.h"

namespace CTL_ns {

using Base_ns::String_cl;
using Base_ns::SysError_cl;

class ListBox_cl : public Platform_ns::ListBoxControl {
public:
    explicit ListBox_cl(QWidget* parent = nullptr) : ListBoxControl(parent) {}

    virtual String_cl ClassName() const { return String_cl(u"ListBox_cl"); }

    // The value attached to entry index (null when it carries none); raises
    // code 3 unless 0 <= index < count.
    const Value* GetItemData(int index) const;
    // Removes entry index and releases its value; raises code 3 unless
    // 0 <= index < count.
    void DeleteItem(int index);
    // Removes the entries at the given indexes, in any order, and releases
    // their values. Raises code 3, removing nothing, unless every index is
    // within the entries; an index given twice counts once.
    void DeleteItems(std::vector<int> indexes);
    // The display text of entry index; empty out of range.
    String_cl GetText(int index) const;

private:
    void CheckIndex(int index, int line) const;
    // Errors of this class carry its own table and name, also in a subclass.
    SysError_cl MakeError(int code, int line) const;
};

} // namespace CTL_ns
