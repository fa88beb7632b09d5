#pragma once
// What a move or copy takes from outside and shows of itself while it runs:
// the clock its progress window is timed by, a hook called before each entry,
// how many workers it uses, how their threads are started, and what can be
// watched of the running work (the progress window on screen, the waiting UI
// thread's ticks, a request to stop). The dialog owns one and hands it to
// every transfer it runs; tests replace its parts and watch through it.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace App_ns {

class TransferSeam {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Called on a worker thread before each entry (tests pace the work with it).
    using EntryHook = std::function<void(int index)>;
    // Called on a worker thread before each file found in a folder entry.
    using FolderFileHook = std::function<void()>;
    // Starts a thread running body, as std::thread does, raising when it
    // cannot (tests make a start fail with it).
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

    // An empty function restores the default (the steady clock; no hook).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    void SetEntryHook(EntryHook hook) { hook_ = std::move(hook); }
    void SetFolderFileHook(FolderFileHook hook) { folderFileHook_ = std::move(hook); }
    void SetThreadStarter(ThreadStarter starter) { threadStarter_ = std::move(starter); }
    // Exactly this many workers; 0 lets the transfer choose.
    void SetWorkers(int workers) { workers_ = workers; }

    std::chrono::steady_clock::time_point Now() const;
    void BeforeEntry(int index) const;
    void BeforeFolderFile() const;
    std::thread StartThread(std::function<void()> body) const;
    int Workers() const { return workers_; }

    // True while a progress window is on screen.
    bool ProgressShown() const { return shown_; }
    // How often the waiting UI thread has looked at the work so far.
    int Ticks() const { return ticks_; }
    // True once the running work has been asked to stop.
    bool CancelRequested() const;
    // Asks the running work to stop, as the window's "取消" does.
    void RequestCancel();

    // For the transfer that runs: where its stop flag lives (nullptr when it
    // ends), whether its window shows, and one more tick.
    void Attach(std::atomic<bool>* cancel) { cancel_ = cancel; }
    void SetProgressShown(bool shown) { shown_ = shown; }
    void Tick() { ++ticks_; }

    // Attaches a running transfer's stop flag for as long as it lives: the
    // seam is detached however the transfer ends, and never points at a
    // flag that is gone.
    class Attachment {
    public:
        Attachment(TransferSeam& seam, std::atomic<bool>& cancel) : seam_(seam) {
            seam_.Attach(&cancel);
        }
        ~Attachment() { seam_.Attach(nullptr); }
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;

    private:
        TransferSeam& seam_;
    };

private:
    Clock clock_;
    EntryHook hook_;
    FolderFileHook folderFileHook_;
    ThreadStarter threadStarter_;
    int workers_ = 0;
    std::atomic<std::atomic<bool>*> cancel_{nullptr};
    std::atomic<bool> shown_{false};
    std::atomic<int> ticks_{0};
};

} // namespace App_ns
