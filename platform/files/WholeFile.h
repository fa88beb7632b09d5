#pragma once
// Files the program reads and writes whole: a file is read in one go, written
// so that it appears complete or not at all (through ReplacingFile), and one
// that turns out not to be what it should be is kept aside under a new name
// rather than written over.
#include <functional>
#include <string>
#include <string_view>

namespace Platform_ns {

// The whole content of the file at path (UTF-8); false when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes);
// Puts bytes in the file at path whole, replacing what was there, or leaves
// it as it was; false then.
[[nodiscard]] bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Takes the bytes of a file a piece at a time; false when they cannot be written.
using PutBytes = std::function<bool(std::string_view piece)>;
// Puts the bytes make hands to its PutBytes, one piece after the other, in the
// file at path whole, as WriteWholeFile does; so a large file is never held
// whole. False when make returns false or the file cannot be written.
[[nodiscard]] bool WriteWholeFileFrom(const std::string& path,
                                      const std::function<bool(const PutBytes& put)>& make);
// Renames the file at path to "<path>.broken-<date>-<time>[-n]", a name not
// taken yet, given in setAsideAs when wanted; false when it could not be.
[[nodiscard]] bool SetAsideBrokenFile(const std::string& path, std::string* setAsideAs = nullptr);

} // namespace Platform_ns
