#pragma once
// What a listed path is now: its kind, its size (a folder's whole contents)
// and its modification time. Filled in by a checking thread while the window
// reads it, so every part is read and written whole on its own.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace Platform_ns {

enum class EntryKind : std::uint8_t { Unknown, File, Folder, Link, Missing };

// Whether a path names a folder, a link to one counting as one: what a command
// needs to know of an entry before it starts, since a folder entry stands for
// its whole tree.
enum class FolderAnswer : std::uint8_t { NotKnown, Folder, NotFolder };

// A state is shared by whoever reads it (the list that shows it, the checking
// thread, a save of the list) through a count of its holders kept inside it,
// so that a million of them cost no shared control block each. It is made on
// the heap with its maker as its one holder, and deleted when the last holder
// lets go.
class EntryState {
public:
    EntryState() = default;
    // A subclass may carry what the state is of.
    virtual ~EntryState() = default;
    EntryState(const EntryState&) = delete;
    EntryState& operator=(const EntryState&) = delete;

    // One more holder, for any thread.
    void Hold() const { holders_.fetch_add(1, std::memory_order_relaxed); }
    // A holder lets go; the last deletes the state.
    void LetGo() const {
        if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // A holder of a state (or of a subclass's, S): holds it from being made
    // or copied until it is destroyed or reassigned.
    template <typename S = EntryState> class Held {
    public:
        Held() = default;
        explicit Held(S* state) : state_(state) {
            if (state_ != nullptr)
                state_->Hold();
        }
        Held(const Held& other) : Held(other.state_) {}
        Held(Held&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
        Held& operator=(Held other) noexcept {
            std::swap(state_, other.state_);
            return *this;
        }
        ~Held() {
            if (state_ != nullptr)
                state_->LetGo();
        }
        S& operator*() const { return *state_; }
        S* operator->() const { return state_; }

    private:
        S* state_ = nullptr;
    };

    EntryKind Kind() const { return kind_.load(std::memory_order_relaxed); }
    // Bytes, a folder's summed over everything below it; -1 while not known.
    std::int64_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }
    // Seconds since 1970 of the last change of the content; 0 while not known.
    std::int64_t Modified() const { return modified_.load(std::memory_order_relaxed); }

    // Whether the path names a folder or a link to one, as a look begun
    // since the last LookAgain found it; NotKnown before such a look has
    // found the kind, and where the look could not tell.
    FolderAnswer IsFolder() const;

    // Looks at path (UTF-8) as it is now, links not followed (but a link is
    // followed once to learn whether it leads to a folder); a folder's size
    // is summed below it, until stop is set.
    void Check(const std::string& path, const std::atomic<bool>& stop);
    // Marks the state as not known (the path cannot be resolved now).
    void Forget();
    // The path may have changed since it was looked at: the kind stays on
    // show, but IsFolder answers NotKnown until a look begun after this call
    // has found it. A look under way now does not count.
    void LookAgain();

private:
    // How far the looks at the path have come.
    enum class Look : std::uint8_t { NotLooked, Looking, Looked };

    std::atomic<EntryKind> kind_{EntryKind::Unknown};
    // Where kind_ is Link: whether the link leads to a folder.
    std::atomic<bool> leadsToFolder_{false};
    std::atomic<Look> look_{Look::NotLooked};
    mutable std::atomic<int> holders_{1};
    std::atomic<std::int64_t> bytes_{-1};
    std::atomic<std::int64_t> modified_{0};
};

} // namespace Platform_ns
