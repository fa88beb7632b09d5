#pragma once
// What a listed path is now: its kind, its size (a folder's whole contents)
// and its modification time. Filled in by a checking thread while the window
// reads it, so every part is read and written whole on its own.
#include <atomic>
#include <cstdint>
#include <string>

namespace Platform_ns {

enum class EntryKind : std::uint8_t { Unknown, File, Folder, Link, Missing };

class EntryState {
public:
    EntryState() = default;
    // A subclass may carry what the state is of.
    virtual ~EntryState() = default;
    EntryState(const EntryState&) = delete;
    EntryState& operator=(const EntryState&) = delete;

    EntryKind Kind() const { return kind_.load(std::memory_order_relaxed); }
    // Bytes, a folder's summed over everything below it; -1 while not known.
    std::int64_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }
    // Seconds since 1970 of the last change of the content; 0 while not known.
    std::int64_t Modified() const { return modified_.load(std::memory_order_relaxed); }

    // Looks at path (UTF-8) as it is now, links not followed; a folder's size
    // is summed below it, until stop is set.
    void Check(const std::string& path, const std::atomic<bool>& stop);
    // Marks the state as not known (the path cannot be resolved now).
    void Forget();

private:
    std::atomic<EntryKind> kind_{EntryKind::Unknown};
    std::atomic<std::int64_t> bytes_{-1};
    std::atomic<std::int64_t> modified_{0};
};

} // namespace Platform_ns
