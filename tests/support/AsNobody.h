#pragma once
// Root enters and reads every folder whatever its mode: a test of a folder
// without permissions needs a user the mode applies to. RunAsNobody runs work
// as the unprivileged user "nobody" when the tests run as root (in a child
// that has given up its privileges; what work returns comes back through a
// pipe), and here, as the user the tests run as, otherwise.
#include <functional>
#include <string>
#include <sys/types.h>

namespace TestSupport {

constexpr uid_t kNobody = 65534;

// What work returned, or a text beginning with "child " that says how the
// child failed.
std::string RunAsNobody(const std::function<std::string()>& work);

} // namespace TestSupport
