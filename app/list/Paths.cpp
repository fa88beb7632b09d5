/*
 * Cuts a path at its last separator of either kind, and keeps the program's folder in one seam
 * that the getter and the setter share.
 */
#include "app/list/Paths.h"

#include "platform/desktop/Locations.h"
#include "platform/text/HookSeam.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace App_ns {

namespace {

int LastSeparator(const String_cl& path) {
    // A missing kind gives a negative index, so the other wins; "C:\a/b" gives 4.
    return std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
}

// The executable's folder, looked up on first use; tests put their own.
Platform_ns::HookSeam<String_cl>& KeptModuleFolder() {
    // Built on the first call, even when that call comes from SetModuleFolder.
    static Platform_ns::HookSeam<String_cl> seam{
        String_cl(Platform_ns::Utf8ToUtf16(Platform_ns::ExecutableFolder()))};
    return seam;
}

} // namespace

String_cl FolderOfPath(const String_cl& path) {
    int separator = LastSeparator(path);
    if (separator < 0)
        return String_cl();
    if (path[separator] == u'/')
        return separator == 0 ? String_cl(u"/") : path.Left(separator);
    if (separator == 2)
        return path.Left(3);
    // A backslash at 0 leaves the empty text.
    return path.Left(separator);
}

String_cl ModuleFolder() {
    return KeptModuleFolder().Current();
}

void SetModuleFolder(const String_cl& folder) {
    KeptModuleFolder().Replace(folder);
}

} // namespace App_ns
