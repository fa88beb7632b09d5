#pragma once
// The file list: each entry shows a display text (a path relative to the base
// folder, or the whole path) and carries a heap String_cl with the file's full
// path, which the list owns. The paths are freed by Clear and when the control
// goes away.
#include "CTL/ListBox.h"

namespace CTL_ns {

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
    void AddItem(const String_cl& display, const String_cl& fullPath);
    // Frees every full path and empties the list.
    void Clear();
    // The full path of entry index (raises code 3 of ListBox_cl out of range);
    // empty for an entry that carries none.
    const String_cl& GetFullPath(int index) const;

private:
    SysError_cl MakeError(int code, int line) const;
};

} // namespace CTL_ns
