#pragma once
// A folder tree deeper than a path may be long: levels folders one inside the
// other, each name nameLength bytes, and one file at the bottom. Made and read
// through open folders, one level at a time, as no path reaches its bottom.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

class DeepTree {
public:
    DeepTree(int levels, std::size_t nameLength);

    // The names of the folders, from the top.
    const std::vector<std::string>& Names() const { return names_; }
    // The length of the path of file at the bottom below root.
    std::size_t PathLength(const std::string& root, const std::string& file) const;

    // Makes the folders below root (which exists) and file at the bottom
    // holding bytes; false when a step fails.
    bool Make(const std::string& root, const std::string& file, const std::string& bytes) const;
    // What file at the bottom below root holds; nothing when a folder on the
    // way or the file is missing.
    std::optional<std::string> Read(const std::string& root, const std::string& file) const;
    // True when the top folder is below root.
    bool TopExists(const std::string& root) const;

private:
    std::vector<std::string> names_;
};

} // namespace TestSupport
