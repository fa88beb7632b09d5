#pragma once
// Every test program starts by pointing the XDG folders at a private temporary
// folder, so that no test reads or writes the real home folder.
#include <string>

namespace TestSupport {

// The private folder made for this test program (removed at exit).
const std::string& PrivateRoot();

void PrepareEnvironment();

} // namespace TestSupport
