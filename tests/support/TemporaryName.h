#pragma once
// The form of the names the program gives its temporaries, as a test looks
// for what a write or a kill left behind: ".plovane-tmp-" and six random
// characters, nothing more.
#include <string_view>

namespace TestSupport {

bool IsTemporaryName(std::string_view name);

} // namespace TestSupport
