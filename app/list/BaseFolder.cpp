#include "app/list/BaseFolder.h"

#include <algorithm>
#include <string_view>

namespace App_ns {

String_cl AbsoluteBaseFolder(const String_cl& typed, const std::u16string& workingFolder) {
    const std::u16string_view text = typed.View();
    // A text that names its folder fully stays byte for byte what was typed:
    // a dropped path is shortened by exactly that text.
    if (text.empty() || text.front() == u'/' || workingFolder.empty())
        return typed;
    std::u16string absolute = workingFolder;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(u'/', start), text.size());
        const std::u16string_view name = text.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == u".")
            continue;
        if (absolute.back() != u'/')
            absolute += u'/';
        absolute += name;
    }
    // A final separator stays, as it would in a full path typed.
    if (text.back() == u'/' && absolute.back() != u'/')
        absolute += u'/';
    return String_cl(std::move(absolute));
}

} // namespace App_ns
