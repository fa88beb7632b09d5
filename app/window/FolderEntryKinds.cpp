/*
 * Finds out which entries of a file list are folders, in two steps. The constructor copies the
 * answers the list already holds, and LookAtTheRest fills the gaps from a worker thread. answers_
 * and notKnown_ are tied by index: the number in each pair of notKnown_ is a place in answers_.
 * Both describe the list as it was at construction and do not follow later changes to it.
 */
#include "app/window/FolderEntryKinds.h"

#include "CTL/FileListBox.h"
#include "app/gather/GatherRunner.h"

#include <algorithm>
#include <atomic>

namespace App_ns {

using Platform_ns::FolderAnswer;

FolderEntryKinds::FolderEntryKinds(const CTL_ns::FileListBox_cl& list, const String_cl& baseFolder,
                                   bool loadedLooksHold)
    : baseFolder_(baseFolder) {
    answers_.reserve(static_cast<std::size_t>(list.GetCount()));
    list.ForEachItem([&](const CTL_ns::FileListBox_cl::EntryView& entry) {
        const bool loaded = entry.origin == CTL_ns::EntryOrigin::PathList;
        FolderAnswer answer = FolderAnswer::NotKnown;
        if (entry.state != nullptr && (!loaded || loadedLooksHold))
            answer = entry.state->IsFolder();
        // answers_.size() is read before the push_back below, so it is this entry's own index: 2
        // for the third entry.
        if (answer == FolderAnswer::NotKnown)
            notKnown_.emplace_back(answers_.size(),
                                   FileTransfer::Entry{String_cl(), String_cl(entry.fullPath),
                                                       loaded ? FileTransfer::Origin::PathList
                                                              : FileTransfer::Origin::Drop});
        answers_.push_back(answer);
    });
}

bool FolderEntryKinds::LookAtTheRest(QWidget* owner, const QString& title, TransferSeam& seam) {
    if (notKnown_.empty())
        return true;
    // The worker uses both by reference, so they must outlive its run.
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> looked{0};
    const bool finished = GatherRunner::Run(
        owner, title, QString::fromStdU16String(baseFolder_.Std()),
        [&] {
            for (const auto& [index, entry] : notKnown_) {
                if (stop)
                    return;
                answers_[index] = FileTransfer::IsFolderEntry(entry, baseFolder_)
                                      ? FolderAnswer::Folder
                                      : FolderAnswer::NotFolder;
                looked.fetch_add(1, std::memory_order_relaxed);
            }
        },
        [&looked] { return looked.load(std::memory_order_relaxed); }, stop, seam);
    // Each entry is looked at once: those done are known from now on.
    std::erase_if(notKnown_, [this](const auto& entry) {
        // After a cancel with 4 of 10 looked at, 6 pairs stay, and another call goes on with
        // those.
        return answers_[entry.first] != FolderAnswer::NotKnown;
    });
    return finished;
}

bool FolderEntryKinds::MayHoldAFolder() const {
    // NotKnown counts as a possible folder here, though IsFolder counts it as none; an empty list
    // gives false.
    return std::any_of(answers_.begin(), answers_.end(),
                       [](FolderAnswer answer) { return answer != FolderAnswer::NotFolder; });
}

} // namespace App_ns
