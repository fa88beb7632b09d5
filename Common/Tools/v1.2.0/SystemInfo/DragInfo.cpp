#include "SystemInfo/DragInfo.h"

#include "base/ErrorItem.h"

#include <iterator>

namespace SystemInfo_ns {

using Base_ns::ErrorItem_cl;

DragInfo_cl::DragInfo_cl(Platform_ns::ShellDrop* drop) {
    if (drop == nullptr)
        throw MakeError(1, __LINE__);
    try {
        ReadPaths(*drop);
    } catch (...) {
        // The drop is given back whether or not its paths could be kept.
        drop->Release();
        throw;
    }
    drop->Release();
}

void DragInfo_cl::ReadPaths(Platform_ns::ShellDrop& drop) {
    // Each path is taken whole, whatever its length, and moved rather than
    // copied: the drop is released afterwards anyway.
    const int count = drop.GetCount();
    for (int index = 0; index < count; ++index)
        Append(String_cl(drop.TakePath(index)));
}

SysError_cl DragInfo_cl::MakeError(int code, int line) const {
    static const ErrorItem_cl table[] = {
        {1, String_cl(u"拖曳句柄不能为空。")},
    };
    return SysError_cl(line, String_cl(u"" __FILE__), ClassName(), code, table,
                       static_cast<int>(std::size(table)), String_cl());
}

} // namespace SystemInfo_ns
