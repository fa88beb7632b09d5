#include "app/list/ListKeeper.h"

#include "IO/FailureWords.h"
#include "platform/desktop/Locations.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameAt.h"
#include "platform/files/RegularFile.h"
#include "platform/files/WholeFile.h"

#include <QLockFile>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace App_ns {

using Platform_ns::ReadWholeFile;
using Platform_ns::SetAsideBrokenFile;

namespace {

// A change is on the disk within a second: the save starts this long after
// the first change, so a burst of changes is written once.
constexpr int kSaveDelayMs = 300;
// Windows of one session, each with a file of its own, before the rest keep
// none.
constexpr int kMostWindows = 32;
constexpr std::string_view kListSuffix = ".list";
constexpr std::string_view kOfferSuffix = ".previous.list";

} // namespace

// Writes lists in the order given, on a thread of its own; a list waiting for
// its file is replaced by a newer one for the same file. Each write's outcome
// goes to written, on the writer's thread: 0, or the errno of the failure.
class ListKeeper::Writer {
public:
    using Written = std::function<void(const std::string& path, int error)>;

    explicit Writer(Written written) : written_(std::move(written)), thread_([this] { Run(); }) {}

    ~Writer() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Queue(const std::string& path, SavedListBytes list) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                        [&path](const auto& job) { return job.first == path; });
            if (waiting != waiting_.end())
                waiting->second = std::move(list);
            else
                waiting_.emplace_back(path, std::move(list));
        }
        wake_.notify_all();
    }

    void WaitUntilWritten() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty())
                return; // stopping, with everything written
            auto [path, list] = std::move(waiting_.front());
            waiting_.pop_front();
            busy_ = true;
            lock.unlock();
            // A list that cannot be written now (a full disk) is written with
            // the next change; the window goes on either way.
            errno = 0;
            const bool saved = Platform_ns::WriteWholeFileFrom(path, list);
            const int error = saved ? 0 : (errno != 0 ? errno : EIO);
            list = nullptr; // lets go of the entries it held
            written_(path, error);
            lock.lock();
            busy_ = false;
            if (waiting_.empty())
                idle_.notify_all();
        }
    }

    Written written_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::pair<std::string, SavedListBytes>> waiting_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_; // last: starts once the rest is ready
};

ListKeeper::ListKeeper(const std::string& folder, const std::string& sessionKey, Snapshot snapshot,
                       QObject* parent)
    : QObject(parent), snapshot_(std::move(snapshot)) {
    writer_ = std::make_unique<Writer>([this](const std::string& path, int error) {
        // The file the failed write should have replaced holds an older list
        // than the window's: it goes, so that no start offers it as the last.
        if (error != 0)
            (void)Platform_ns::RemovePath(path);
        // Delivered only while the keeper lives: Qt drops the call with it.
        QMetaObject::invokeMethod(
            this, [this, path, error] { NoteWritten(path, error); }, Qt::QueuedConnection);
    });
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(kSaveDelayMs);
    connect(saveTimer_, &QTimer::timeout, this, &ListKeeper::SaveDue);
    if (!Platform_ns::MakeFolderPath(folder) || !ClaimFile(folder, sessionKey))
        listPath_.clear();
}

ListKeeper::~ListKeeper() {
    if (checker_.joinable())
        checker_.join();
    if (changed_)
        SaveNow();
    writer_.reset();
}

bool ListKeeper::ClaimFile(const std::string& folder, const std::string& sessionKey) {
    for (int number = 1; number <= kMostWindows; ++number) {
        std::string path = folder;
        path += "/list-";
        path += sessionKey;
        if (number > 1) {
            path += '-';
            path += std::to_string(number);
        }
        path += kListSuffix;
        auto lock = std::make_unique<QLockFile>(QString::fromStdString(path + ".lock"));
        // A lock is never taken over while its window runs, however long;
        // that of a window that ended without letting go is.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            listPath_ = path;
            return true;
        }
    }
    return false;
}

std::string ListKeeper::OfferPath() const {
    if (listPath_.empty())
        return {};
    return listPath_.substr(0, listPath_.size() - kListSuffix.size()) + std::string(kOfferSuffix);
}

void ListKeeper::Start() {
    if (listPath_.empty())
        return;
    // The last run's list, unless it was empty, becomes the one on offer; the
    // new run's list starts empty in its place.
    // It is checked whole first: a broken one never takes the place of the
    // older list on offer.
    std::string bytes;
    std::size_t count = 0;
    if (ReadWholeFile(listPath_, bytes)) {
        if (!CheckSavedList(bytes, count))
            (void)SetAsideBrokenFile(listPath_);
        else if (count > 0)
            (void)Platform_ns::RenamePath(listPath_, OfferPath());
    }
    CheckOffer();
}

void ListKeeper::CheckOffer() {
    if (checker_.joinable())
        checker_.join();
    const std::string path = OfferPath();
    const int generation = offerGeneration_;
    checker_ = std::thread([this, path, generation] {
        std::string bytes;
        std::size_t count = 0;
        if (ReadWholeFile(path, bytes) && !CheckSavedList(bytes, count)) {
            count = 0;
            (void)SetAsideBrokenFile(path);
        }
        // Delivered only while the keeper lives: Qt drops the call with it.
        QMetaObject::invokeMethod(
            this,
            [this, count, generation] {
                // A list emptied meanwhile is the one on offer now.
                if (generation == offerGeneration_)
                    SetOffer(count);
            },
            Qt::QueuedConnection);
    });
}

void ListKeeper::SetOffer(std::size_t count) {
    offeredCount_ = count;
    offerChecked_ = true;
    emit OfferChanged();
}

void ListKeeper::NoteChanged() {
    changed_ = true;
    if (!listPath_.empty() && !saveTimer_->isActive())
        saveTimer_->start();
}

void ListKeeper::SaveDue() {
    if (!changed_ || listPath_.empty())
        return;
    changed_ = false;
    writer_->Queue(listPath_, snapshot_());
}

void ListKeeper::SaveNow() {
    saveTimer_->stop();
    changed_ = true;
    SaveDue();
    writer_->WaitUntilWritten();
}

void ListKeeper::NoteWritten(const std::string& path, int error) {
    // The offer's file is gone with its failed write: there is no offer then.
    if (error != 0 && path == OfferPath()) {
        ++offerGeneration_;
        SetOffer(0);
    }
    if (error == saveError_)
        return;
    saveError_ = error;
    emit SaveFailureChanged();
}

std::u16string ListKeeper::SaveFailure() const {
    if (saveError_ == 0)
        return {};
    return IO_ns::FailureWords::Of(saveError_, Platform_ns::FileSide::Destination);
}

void ListKeeper::KeepForOffer(SavedListBytes list, std::size_t count) {
    if (listPath_.empty() || count == 0)
        return;
    ++offerGeneration_;
    writer_->Queue(OfferPath(), std::move(list));
    SetOffer(count);
}

bool ListKeeper::TakeOffered(const SavedListSink& sink) {
    if (offeredCount_ == 0)
        return false;
    writer_->WaitUntilWritten();
    const std::string path = OfferPath();
    bool decoded = false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        Platform_ns::RegularFile::OpenForReading(path), &std::fclose);
    if (file != nullptr) {
        const std::size_t size = Platform_ns::RegularFile::SizeOf(file.get());
        decoded = ReadSavedList(
            [stream = file.get()](char* buffer, std::size_t room) -> long {
                const std::size_t got = std::fread(buffer, 1, room, stream);
                return got == 0 && std::ferror(stream) != 0 ? -1 : static_cast<long>(got);
            },
            size, sink);
        if (!decoded)
            (void)SetAsideBrokenFile(path);
    }
    ++offerGeneration_;
    SetOffer(0);
    return decoded;
}

} // namespace App_ns
