#pragma once
// One settings store, kept in one JSON file (see SettingsDocument.h).
//
// Every change goes to the file at once: under a lock file, the file is read
// afresh, the change is applied to what it holds and the result replaces the
// file atomically. So two copies of the program (or two stores on one file)
// lose nothing of each other's changes, and a reader always sees the file as
// it was after some complete write. Reads take the file's current content too.
//
// A file that is not a settings document is renamed aside to
// "<file>.broken-<date>-<time>" and the store starts empty; it is never
// written over. A file that exists but cannot be read is left alone: the store
// then keeps its changes in memory and tries again to write them with the next
// change, as it does when the lock cannot be had or the write fails.
//
// Without a file (before Open, after Close) the store keeps everything in memory.
// One object serves one thread at a time; stores in several threads or
// processes share a file through the lock.
#include "storage/Custom.h"
#include "storage/RecentRecord.h"
#include "storage/SettingsDocument.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Storage_ns {

class SettingsFile_cl : public Custom_cl, public RecentRecord_cl {
public:
    SettingsFile_cl() = default;
    // Opens the store on path at once.
    explicit SettingsFile_cl(const std::string& path);
    ~SettingsFile_cl() override;
    SettingsFile_cl(const SettingsFile_cl&) = delete;
    SettingsFile_cl& operator=(const SettingsFile_cl&) = delete;

    // Closes a file open before, then reads path (UTF-8). A broken file is set
    // aside. False when the file exists but could not be read or set aside; the
    // store still uses path, and keeps changes in memory while that lasts.
    bool Open(const std::string& path);
    // Writes what is still unwritten if it can, then continues in memory only,
    // empty. Declared defaults and the lists handed out stay.
    void Close();
    // The file in use (UTF-8), or empty.
    std::string Path() const;

    void AddCustom(const String_cl& key, const String_cl& defaultValue) override;
    bool SetCustom(const String_cl& key, const String_cl& value) override;
    String_cl GetCustom(const String_cl& key) override;

    bool AddRecord(const String_cl& key, const String_cl& value) override;
    const Container_ns::List_tl<String_cl>* GetRecords(const String_cl& key) override;

private:
    using Change = std::function<void(SettingsDocument_cl&)>;
    enum class ReadResult { Missing, Parsed, Broken, Unreadable };

    bool IsOpen() const { return !path_.isEmpty(); }
    // Applies change and writes it through; true when the file now holds it.
    bool Record(Change change);
    // Writes the unwritten changes on top of the file's current content.
    bool WriteThrough();
    // True when the file, as it is now, already holds every unwritten change
    // (the same folder picked again, say): they are then taken as written.
    bool AlreadyHoldsUnwritten();
    // Takes the file's current content, with the unwritten changes on top.
    // False when the file could not be read; what the store held then stays,
    // unless the file is broken and could not be set aside (the store is empty).
    bool Refresh();
    ReadResult Read(SettingsDocument_cl& document) const;
    // With the lock held: the file's content, empty when it is missing or was
    // broken and has been set aside. False when it can be neither read nor set aside.
    bool ReadLocked(SettingsDocument_cl& document);
    bool SetAsideBrokenFile();
    bool Write(const SettingsDocument_cl& document);
    void ApplyUnwritten(SettingsDocument_cl& document) const;

    QString path_;
    SettingsDocument_cl document_;
    // Changes made since the last successful write, oldest first.
    std::vector<Change> unwritten_;
    std::unordered_map<String_cl, String_cl> defaults_;
    std::unordered_map<String_cl, std::unique_ptr<Container_ns::List_tl<String_cl>>> lists_;
};

} // namespace Storage_ns
