#pragma once
// The file list: each entry shows a display text (a path relative to the base
// folder, or the whole path) and carries a heap String_cl with the file's full
// path, which the list owns. The paths are freed by Clear and when the control
// goes away.
#include "CTL/ListBox.h"

#include <memory>
#include <unordered_set>

namespace CTL_ns {

// Where an entry came from. A dropped entry's full path is the file system's
// name as it is; an entry loaded from a path list is in the Windows form and
// relative to the base folder.
enum class EntryOrigin { Drop, PathList };

class FileListBox_cl : public ListBox_cl {
public:
    explicit FileListBox_cl(QWidget* parent = nullptr) : ListBox_cl(parent) {}
    ~FileListBox_cl() override;
    FileListBox_cl(const FileListBox_cl&) = delete;
    FileListBox_cl& operator=(const FileListBox_cl&) = delete;

    String_cl ClassName() const override { return String_cl(u"FileListBox_cl"); }

    // Adds an entry at its sorted place. Raises code 4 when the path cannot be
    // copied, 1 when the control refuses the text, 2 when it refuses the value;
    // after an error the list is as before.
    void AddItem(const String_cl& display, const String_cl& fullPath,
                 EntryOrigin origin = EntryOrigin::Drop);
    // Frees every full path and empties the list.
    void Clear();
    // The full path of entry index (raises code 3 of ListBox_cl out of range);
    // empty for an entry that carries none.
    const String_cl& GetFullPath(int index) const;
    // Where entry index came from (raises code 3 of ListBox_cl out of range).
    EntryOrigin GetOrigin(int index) const;

private:
    SysError_cl MakeError(int code, int line) const;
    // Records entry index as loaded; on failure removes it again and raises code 4.
    void RememberLoaded(int index, std::unique_ptr<String_cl>& path);

    // The full paths of the entries loaded from a path list; every other
    // entry was dropped.
    std::unordered_set<const String_cl*> loadedPaths_;
};

} // namespace CTL_ns
