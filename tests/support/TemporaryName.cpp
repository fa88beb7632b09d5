/*
 * Checks the length, 13 + 6 = 19 characters, and the prefix; the last six may be anything.
 */
#include "support/TemporaryName.h"

namespace TestSupport {

bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view kPrefix = ".plovane-tmp-";
    constexpr std::size_t kRandomLength = 6;
    return name.size() == kPrefix.size() + kRandomLength &&
           name.substr(0, kPrefix.size()) == kPrefix;
}

} // namespace TestSupport
