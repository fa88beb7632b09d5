#pragma once
// Files the program reads and writes whole: a file is read in one go, written
// so that it appears complete or not at all (through ReplacingFile), and one
// that turns out not to be what it should be is kept aside under a new name
// rather than written over.
#include <string>

namespace Platform_ns {

// The whole content of the file at path (UTF-8); false when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes);
// Puts bytes in the file at path whole, replacing what was there, or leaves
// it as it was; false then.
[[nodiscard]] bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Renames the file at path to "<path>.broken-<date>-<time>[-n]", a name not
// taken yet; false when it could not be.
bool SetAsideBrokenFile(const std::string& path);

} // namespace Platform_ns
