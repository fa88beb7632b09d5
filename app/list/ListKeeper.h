#pragma once
// Keeps the gathered list on disk, so that no way of ending the program (the
// Close button, Enter or Escape, a logout, a crash) loses it: every change is
// saved within a second, written whole, by a thread of its own so that the
// window never waits for the disk. The list the last run left is offered back
// at the next start; the list before 清空 is offered back at once.
//
// Each running window keeps its own file: the files are named after the
// desktop session, and a window holds a lock on its file for as long as it
// runs, so that a second window of the same session takes the next name.
// A saved list that cannot be read is set aside as "<file>.broken-<stamp>".
// A save that fails (a full disk, say) is told (SaveFailure), and the file it
// should have replaced is removed: an older list is never left behind to be
// offered as the last one.
#include "app/list/SavedList.h"

#include <QObject>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class QLockFile;
class QTimer;

namespace App_ns {

class ListKeeper : public QObject {
    Q_OBJECT
public:
    // The list as it is now, its bytes to be made later on the keeper's
    // thread; called on the window's thread when a save is due.
    using Snapshot = std::function<SavedListBytes()>;

    // folder: where the lists are kept (made when missing); sessionKey: the
    // desktop session (Platform_ns::DesktopSessionKey()).
    ListKeeper(const std::string& folder, const std::string& sessionKey, Snapshot snapshot,
               QObject* parent = nullptr);
    // Saves a change not saved yet and waits until everything is written.
    ~ListKeeper() override;
    ListKeeper(const ListKeeper&) = delete;
    ListKeeper& operator=(const ListKeeper&) = delete;

    // Takes what the last run of this window left as the list to offer; the
    // offer follows (OfferChanged) once the file has been checked, off the
    // window's thread.
    void Start();

    // The list changed: it is saved within a second.
    void NoteChanged();
    // Saves the list now and waits until it is written.
    void SaveNow();
    // The list as it was before it was emptied, of count entries: kept as
    // the offered list.
    void KeepForOffer(SavedListBytes list, std::size_t count);

    // Why the last save failed, in the user's words; empty while the saves
    // succeed.
    std::u16string SaveFailure() const;

    // Entries of the list on offer; 0 when none is.
    std::size_t OfferedCount() const { return offeredCount_; }
    // Reads the offered list and ends the offer, handing each entry to sink as
    // it is read from the file, so that a large list is held once, where sink
    // keeps it. False (and the file set aside) when it cannot be read; what
    // sink received is then not the list.
    bool TakeOffered(const SavedListSink& sink);

    // The file of the list on offer (empty when no file is kept, as when the
    // folder cannot be made).
    std::string OfferPath() const;

signals:
    void OfferChanged();
    // A save failed where the one before succeeded, or the other way round.
    void SaveFailureChanged();

private:
    class Writer;
    friend class ListKeeperProbe; // what the tests wait on and look at

    bool ClaimFile(const std::string& folder, const std::string& sessionKey);
    // Checks the offered file in the background and reports its count.
    void CheckOffer();
    void SetOffer(std::size_t count);
    void SaveDue();
    // On the window's thread: the outcome of a write of path (0 or an errno).
    void NoteWritten(const std::string& path, int error);

    Snapshot snapshot_;
    std::string listPath_;
    std::unique_ptr<QLockFile> lock_;
    QTimer* saveTimer_ = nullptr;
    std::unique_ptr<Writer> writer_;
    std::thread checker_;
    std::size_t offeredCount_ = 0;
    bool offerChecked_ = false;
    // Counts the changes of the offer, so that a late check of an older one
    // does not undo a newer one.
    int offerGeneration_ = 0;
    bool changed_ = false;
    // The errno of the last failed save; 0 once a save succeeds.
    int saveError_ = 0;
};

} // namespace App_ns
