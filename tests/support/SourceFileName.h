#pragma once
// Whether the source file an error names is the given one. The build maps the
// source folder away, but a compiler cache may hand the compiler a path
// relative to its own base folder instead ("../../Common/..."), so the name is
// compared from the last whole folder name on.
#include <string>

namespace TestSupport {

inline bool NamesSourceFile(const std::u16string& named, const std::u16string& relativePath) {
    if (named.size() < relativePath.size() ||
        named.compare(named.size() - relativePath.size(), relativePath.size(), relativePath) != 0)
        return false;
    return named.size() == relativePath.size() ||
           named[named.size() - relativePath.size() - 1] == u'/';
}

} // namespace TestSupport
