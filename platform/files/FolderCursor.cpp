/*
 * Moves a chain of open folders from one target to the next, reusing the levels both share. Enter
 * cuts levels_ back to that shared part, then EnterLevel opens each further name below Current,
 * which is why a level is appended only once it is open.
 */
#include "platform/files/FolderCursor.h"

#include <algorithm>

namespace Platform_ns {

size_t FolderCursor::SharedLevels(const std::vector<std::string>& names, size_t count) const {
    size_t shared = 0;
    size_t most = std::min(levels_.size(), count);
    // Stops at the first difference, since the same name below another parent is another folder.
    while (shared < most && levels_[shared].name == names[shared])
        ++shared;
    return shared;
}

int FolderCursor::Enter(const std::vector<std::string>& names, size_t count, bool make) {
    count = std::min(count, names.size());
    // With a/b/c open and a/d wanted, b and c are dropped and only d is opened.
    levels_.resize(SharedLevels(names, count));
    while (levels_.size() < count) {
        const std::string& name = names[levels_.size()];
        Level level;
        if (int error = EnterLevel(name, make, level))
            return error;
        level.name = name;
        levels_.push_back(std::move(level));
    }
    return 0;
}

int FolderCursor::EnterLevel(const std::string& name, bool make, Level& level) const {
    // Only a folder directly in root goes through tops_.
    if (tops_ == nullptr || !levels_.empty())
        return Current().EnterChild(name, make, level.folder, &level.made);
    // Whatever is in a folder built aside was put there by this run.
    int error = tops_->Enter(name, make, level.folder, level.builtAside);
    level.made = level.builtAside;
    return error;
}

std::string FolderCursor::TopNameOnDisk(const std::string& name) const {
    return tops_ != nullptr ? tops_->NameOnDisk(name) : name;
}

const FolderHandle& FolderCursor::Current() const {
    return levels_.empty() ? root_ : levels_.back().folder;
}

bool FolderCursor::CurrentIsNew() const {
    return !levels_.empty() && levels_.back().made;
}

void FolderCursor::MarkCurrentNew() {
    if (!levels_.empty())
        levels_.back().made = true;
}

} // namespace Platform_ns
