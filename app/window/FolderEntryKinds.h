#pragma once
// Which of the list's entries stand for a folder's whole tree (a folder, or a
// link to one), as a command needs to know before it starts. The list's own
// looks, made off the window's thread when entries are added and when the
// window is active again, answer for most entries; only those they have not
// reached yet, or reached through another base folder than the command's,
// are looked at here, each once, on a worker thread behind the progress
// window, never on the window's thread.
#include "app/progress/TransferSeam.h"
#include "app/transfer/FileTransfer.h"
#include "base/String.h"
#include "platform/files/EntryState.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <utility>
#include <vector>

namespace CTL_ns {
class FileListBox_cl;
}

namespace App_ns {

using Base_ns::String_cl;

class FolderEntryKinds {
public:
    // Takes what the list knows of each entry, in list order. baseFolder is
    // the command's (loaded entries are found under it); loadedLooksHold
    // tells whether the list's looks at loaded entries went through it.
    FolderEntryKinds(const CTL_ns::FileListBox_cl& list, const String_cl& baseFolder,
                     bool loadedLooksHold);

    // How many entries the list could not answer for.
    std::size_t NotKnownCount() const { return notKnown_.size(); }
    // Looks at the entries the list could not answer for, on a worker thread
    // (the window shows the progress after the usual delay, titled title);
    // false when the user cancelled, with some of them still not known.
    bool LookAtTheRest(QWidget* owner, const QString& title, TransferSeam& seam);

    // Whether entry index stands for a folder's tree; an entry not known
    // counts as none.
    bool IsFolder(std::size_t index) const {
        return index < answers_.size() && answers_[index] == Platform_ns::FolderAnswer::Folder;
    }
    // Whether any entry is, or for all that is known may be, a folder.
    bool MayHoldAFolder() const;

private:
    String_cl baseFolder_;
    std::vector<Platform_ns::FolderAnswer> answers_; // by index
    // The entries to look at, with their places in the list.
    std::vector<std::pair<std::size_t, FileTransfer::Entry>> notKnown_;
};

} // namespace App_ns
