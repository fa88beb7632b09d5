#pragma once
// The list box of the library: the platform's sorted list box with
// range-checked access to an entry's attached value and range-checked removal.
#include "base/String.h"
#include "base/SysError.h"
#include "platform/qt/ListBoxControl.h"

#include <cstdint>

namespace CTL_ns {

using Base_ns::String_cl;
using Base_ns::SysError_cl;

class ListBox_cl : public Platform_ns::ListBoxControl {
public:
    explicit ListBox_cl(QWidget* parent = nullptr) : ListBoxControl(parent) {}

    virtual String_cl ClassName() const { return String_cl(u"ListBox_cl"); }

    // The value attached to entry index; raises code 3 unless 0 <= index < count.
    std::uintptr_t GetItemData(int index) const;
    // Removes entry index without freeing its value; raises code 3 unless
    // 0 <= index < count.
    void DeleteItem(int index);
    // The display text of entry index; empty out of range.
    String_cl GetText(int index) const;

private:
    void CheckIndex(int index, int line) const;
    // Errors of this class carry its own table and name, also in a subclass.
    SysError_cl MakeError(int code, int line) const;
};

} // namespace CTL_ns
