/*
 * Turns the callbacks of a folder walk into work for the target: a folder is entered at the
 * destination when opened and released when left, and what lies in it is claimed and then handed
 * on. open_ is the stack of folders being listed, so its back is the parent of whatever is met
 * next. FolderOpened pushes only when it returns true, and FolderLeft pops without a check, so the
 * two calls must pair up.
 */
#include "app/transfer/FolderEntryWalk.h"

#include "platform/files/FileSystem.h"

#include <utility>

namespace App_ns {

using Platform_ns::FileSide;

FolderEntryWalk::FolderEntryWalk(FolderEntryTarget& target, std::shared_ptr<const FolderRoot> root,
                                 std::string source, std::vector<std::string> components,
                                 Platform_ns::FolderCursor& cursor, FolderFileSink* sink)
    : target_(target), root_(std::move(root)), source_(std::move(source)),
      components_(std::move(components)), cursor_(cursor), sink_(sink) {}

int FolderEntryWalk::Run() {
    return Platform_ns::FolderWalk::Walk(source_, *this);
}

std::string FolderEntryWalk::NameOf(const std::string& relative) const {
    size_t slash = relative.rfind('/');
    if (relative.empty())
        return source_;
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// Splits at each slash and drops empty pieces; the loop runs one step past the end so that the
// last piece is added too. With components_ {"out"}, "a/b" gives {"out", "a", "b"}, and an empty
// relative gives components_ unchanged.
std::vector<std::string> FolderEntryWalk::DestinationOf(const std::string& relative) const {
    std::vector<std::string> components = components_;
    size_t start = 0;
    for (size_t at = 0; at <= relative.size(); ++at) {
        if (at < relative.size() && relative[at] != '/')
            continue;
        if (at > start)
            components.push_back(relative.substr(start, at - start));
        start = at + 1;
    }
    return components;
}

bool FolderEntryWalk::FolderOpened(const std::string& relative,
                                   const Platform_ns::FolderStatus& status, int folder) {
    // The output folder inside the entry is never copied into itself.
    if (target_.IsOutputFolder(status)) {
        target_.FailBelow(*root_, relative, FailureReason(FailureReason::Kind::OutputFolderInside));
        return false;
    }
    auto node = std::make_shared<FolderNode>();
    // Held open until all it holds is done, which may be long after the walk
    // has left it.
    if (int error = node->source.Duplicate(folder)) {
        target_.FailBelow(*root_, relative, FailureReason(error, FileSide::Source));
        return false;
    }
    std::vector<std::string> destination = DestinationOf(relative);
    // The entry's own folder is not claimed here, only those below it.
    if (int reason = relative.empty() ? 0 : target_.ClaimFolderName(destination)) {
        target_.FailBelow(*root_, relative, FailureReason(reason, FileSide::Destination));
        return false;
    }
    if (int error = cursor_.Enter(destination, destination.size(), true)) {
        target_.FailBelow(*root_, relative, FailureReason(error, FileSide::Destination));
        return false;
    }
    node->root = root_;
    node->parent = open_.empty() ? nullptr : open_.back();
    node->relative = relative;
    node->name = NameOf(relative);
    node->components = std::move(destination);
    node->status = status;
    // Asked right after Enter, while the cursor still stands for this folder; files done on this
    // thread use the same cursor.
    node->made = cursor_.CurrentIsNew();
    // A subfolder is one of the things its parent waits for. Counted only after every early
    // return, as a folder passed over is never released and would keep its parent pending.
    if (node->parent)
        ++node->parent->pending;
    open_.push_back(std::move(node));
    return true;
}

// Gives back the count of one that pending starts with, which stood for the listing. If files are
// still queued, the folder is finished later by whichever thread releases the last of them.
void FolderEntryWalk::FolderLeft(const std::string&, const Platform_ns::FolderStatus&) {
    std::shared_ptr<FolderNode> node = std::move(open_.back());
    open_.pop_back();
    target_.ReleaseFolder(node, cursor_);
}

void FolderEntryWalk::Found(const Platform_ns::WalkItem& item) {
    if (item.type == Platform_ns::WalkItemType::Other) {
        target_.FailBelow(*root_, item.relative, FailureReason(FailureReason::Kind::SpecialFile));
        return;
    }
    // Claimed in the order found, before any worker takes it (see there).
    if (int reason = target_.ClaimFolderFileName(DestinationOf(item.relative))) {
        target_.FailBelow(*root_, item.relative, FailureReason(reason, FileSide::Destination));
        return;
    }
    FolderFile file{open_.back(), item.name, item.type == Platform_ns::WalkItemType::Link};
    // Counted before the hand-over, since another worker may finish the file before Hand returns.
    // Otherwise that release could take pending from 1 to 0 with the listing still going on.
    ++file.folder->pending;
    if (sink_ != nullptr)
        sink_->Hand(std::move(file), cursor_);
    else
        target_.TransferFolderFile(file, cursor_);
}

void FolderEntryWalk::Unreadable(const std::string& relative, int error) {
    target_.FailBelow(*root_, relative, FailureReason(error, FileSide::Source));
}

bool FolderEntryWalk::Stopped() const {
    return sink_ != nullptr && sink_->Stopped();
}

} // namespace App_ns
