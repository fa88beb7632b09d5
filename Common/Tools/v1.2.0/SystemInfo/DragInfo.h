#pragma once
// The full paths carried by one drop from the file manager, in the order the
// drop numbers them: files and folders alike, nothing filtered or sorted.
#include "Container/List.h"
#include "base/String.h"
#include "base/SysError.h"
#include "platform/qt/ShellDrop.h"

namespace SystemInfo_ns {

using Base_ns::String_cl;
using Base_ns::SysError_cl;

class DragInfo_cl : public Container_ns::List_tl<String_cl> {
public:
    // Reads every path of the drop, whole, and releases the drop. Raises code 1
    // for a null drop.
    explicit DragInfo_cl(Platform_ns::ShellDrop* drop);

    String_cl ClassName() const override { return String_cl(u"DragInfo_cl"); }

private:
    void ReadPaths(Platform_ns::ShellDrop& drop);
    SysError_cl MakeError(int code, int line) const;
};

} // namespace SystemInfo_ns
