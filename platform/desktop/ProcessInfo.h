#pragma once
// Facts about the running process that the program asks the system for.
#include <string>

namespace Platform_ns {

// Full path of the running executable (from /proc/self/exe); empty when the
// system cannot tell.
std::u16string ExecutablePath();

// Base name of the executable without its extension: the application name that
// message boxes show as their title when the program gives none.
std::u16string ApplicationName();

} // namespace Platform_ns
