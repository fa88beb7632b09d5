#pragma once
// What one drop from the file manager carries: the local-file paths of the
// dropped URLs, in their order. Other URLs are left out.
#include <string>
#include <utility>
#include <vector>

class QByteArray;
class QMimeData;

namespace Platform_ns {

class ShellDrop {
public:
    explicit ShellDrop(const QMimeData& data);
    explicit ShellDrop(std::vector<std::u16string> paths) : paths_(std::move(paths)) {}

    // True when the data carries at least one local-file URL.
    static bool CarriesFiles(const QMimeData& data);
    // The local path a file URI names, decoded as a drop's are; empty for
    // another URI.
    static std::u16string LocalPathOfUri(const QByteArray& uri);

    int GetCount() const { return static_cast<int>(paths_.size()); }
    // Full path of item index; empty out of range.
    std::u16string GetPath(int index) const;
    // Hands over the full path of item index, which the drop then no longer
    // holds (a reader that keeps every path needs no second copy); empty out of
    // range.
    std::u16string TakePath(int index);
    // Gives the drop back; afterwards it carries nothing.
    void Release();
    bool IsReleased() const { return released_; }

private:
    std::vector<std::u16string> paths_;
    bool released_ = false;
};

} // namespace Platform_ns
