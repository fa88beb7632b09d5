#pragma once
// A fresh temporary folder for one test, removed with everything in it.
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // path_ / relative, as text.
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

    // Writes bytes to a file under the folder, making its parent folders.
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    // Writes bytes to a file at a full path, making its parent folders; a file
    // that cannot be written fails the test.
    static void WriteAt(const std::string& path, const std::string& bytes);
    // The whole content of a file, or an empty string when it cannot be read.
    static std::string ReadFile(const std::string& path);
    // The names in a folder, hidden ones included, sorted.
    static std::vector<std::string> NamesIn(const std::string& folder);
    // Removes what is at path, a folder with all it holds, however deep.
    static void RemoveAll(const std::string& path);

private:
    std::filesystem::path path_;
};

} // namespace TestSupport
