// Kills a child process with SIGKILL while it copies (to new names and over
// old files), writes a batch file over an old one, moves files across file
// systems, and copies and moves a folder entry (also onto FAT and exFAT sticks), at many points
// spread over the work, writes an archive over an old one, and checks after each kill that every
// final name holds nothing, its old bytes or the complete new bytes, that every moved file exists
// in full, and that nothing but recognisable temporaries is left beside them.
//
// Each kind of work is a Step: it lays out its files, does its work in the
// child, and checks its names after the kill. Another step is one more class.
//
// Usage: test_crash WORK_FOLDER (a folder on the disk, under the build tree).
#include "app/archive/ArchiveWriter.h"
#include "app/list/EntryLists.h"
#include "app/scripts/BatchFile.h"
#include "app/transfer/FileTransfer.h"
#include "app/transfer/PassedOverList.h"
#include "platform/files/FileSystem.h"
#include "platform/files/TemporaryJournal.h"
#include "platform/files/WholeFileWriter.h"
#include "platform/text/Text.h"
#include "support/ScratchDisk.h"
#include "support/TemporaryName.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using App_ns::FileTransfer;
using Base_ns::String_cl;

constexpr int kKillPoints = 30;
const std::vector<size_t> kSizes = {1 << 20, 256 << 10, 64 << 10, 4 << 10, 1000};

// Bytes that differ from file to file and from position to position, so that
// a torn, shifted or mixed-up file shows: every 8 bytes carry the seed and
// their own offset.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t at = 0; at < size; at += 8) {
        unsigned long long word = (static_cast<unsigned long long>(seed) << 40) ^ at;
        std::memcpy(bytes.data() + at, &word, std::min<size_t>(8, size - at));
    }
    return bytes;
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

String_cl U(const fs::path& path) {
    return String_cl(Platform_ns::Utf8ToUtf16(path.string()));
}

struct Tally {
    int names = 0;
    int failures = 0;
    int movedTwice = 0; // killed between the link of the copy and the removal of the source

    void Fail(const std::string& what) {
        ++failures;
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    }
};

// Anything in folder that is neither expected nor a temporary is a half file
// under a name of its own; with temporariesAllowed false, a temporary too.
void CheckNoStrayNames(const fs::path& folder, const std::vector<std::string>& expected,
                       Tally& tally, bool temporariesAllowed = true) {
    if (!fs::exists(folder))
        return;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        bool known = temporariesAllowed && TestSupport::IsTemporaryName(name);
        for (const std::string& wanted : expected)
            known = known || name == wanted;
        if (!known)
            tally.Fail("stray name " + entry.path().string());
    }
}

std::vector<FileTransfer::Entry> EntriesFor(const fs::path& from,
                                            const std::vector<std::string>& names) {
    std::vector<FileTransfer::Entry> entries;
    for (const std::string& name : names)
        entries.push_back({U("/" + name), U(from / name), FileTransfer::Origin::Drop});
    return entries;
}

// Where the runs keep the journals of their temporaries: every run cleans up
// what the killed one before it left.
fs::path journalFolder;

void RunTransfer(FileTransfer::Kind kind, const fs::path& from, const fs::path& to,
                 const std::vector<std::string>& names, FileTransfer::Choices choices = {}) {
    FileTransfer transfer(kind, String_cl(), U(to), journalFolder.string());
    transfer.SetChoices(choices);
    // As the window runs it: a copy builds the folders it makes in the output
    // folder aside.
    transfer.BuildNewFoldersAside();
    std::vector<FileTransfer::Entry> entries = EntriesFor(from, names);
    transfer.Prepare(entries);
    Platform_ns::FolderCursor cursor = transfer.NewCursor();
    for (size_t index = 0; index < entries.size(); ++index)
        transfer.TransferEntry(static_cast<int>(index), entries[index], cursor);
    transfer.FinishNewFolders();
}

class Step {
public:
    virtual ~Step() = default;
    virtual const char* Name() const = 0;
    // Lays out the files of one round (in the parent).
    virtual void Setup(int round) = 0;
    // The work (in the child).
    virtual void Work() = 0;
    // After the child ended, killed or not; finished tells which.
    virtual void Check(bool finished, Tally& tally) = 0;
};

// Writes an archive over an old one, a .zip and a .tar.zst in turn: the name
// holds the old bytes or an archive that a reader we did not write finds
// complete, with every file in it.
class ArchiveStep : public Step {
public:
    explicit ArchiveStep(fs::path root) : root_(std::move(root)) {}
    const char* Name() const override { return "archive over an old one"; }

    void Setup(int round) override {
        fs::remove_all(root_);
        names_.clear();
        for (int i = 0; i < 12; ++i) {
            std::string name = "文件" + std::to_string(i);
            Write(root_ / "src" / "目录" / name, Pattern(kSizes[size_t(i) % kSizes.size()], i));
            names_.push_back("目录/" + name);
        }
        zip_ = round % 2 == 0;
        target_ = root_ / "out" / (zip_ ? "归档.zip" : "归档.tar.zst");
        old_ = Pattern(32 << 10, -200 - round);
        Write(target_, old_);
    }

    void Work() override {
        App_ns::ArchiveWriter writer(zip_ ? App_ns::ArchiveWriter::Type::Zip
                                          : App_ns::ArchiveWriter::Type::TarZst,
                                     String_cl());
        writer.Write(target_.string(),
                     {{U("目录"), U(root_ / "src" / "目录"), FileTransfer::Origin::Drop}});
    }

    void Check(bool finished, Tally& tally) override {
        std::optional<std::string> got = Read(target_);
        ++tally.names;
        if (!got)
            return tally.Fail("the old archive is gone");
        bool old = *got == old_;
        if (finished && old)
            tally.Fail("finished archive did not replace the old one");
        if (!old && !Complete())
            tally.Fail("archive is neither the old one nor a complete new one");
        for (const auto& entry : fs::directory_iterator(root_ / "out")) {
            std::string name = entry.path().filename().string();
            // A temporary of a killed writer is hidden and marked as the program's.
            if (entry.path() != target_ && !TestSupport::IsTemporaryName(name))
                tally.Fail("stray name " + entry.path().string());
        }
    }

private:
    // The reader's own test passes and it lists every file.
    bool Complete() const {
        std::string quoted = "'" + target_.string() + "'";
        std::string command =
            zip_ ? "unzip -tq " + quoted + " >/dev/null 2>&1 && unzip -Z1 " + quoted
                 : "bsdtar -tf " + quoted;
        std::FILE* pipe =
            popen(("LC_ALL=C.UTF-8 sh -c \"" + command + "\" 2>/dev/null").c_str(), "r");
        if (pipe == nullptr)
            return false;
        std::string listing;
        char chunk[4096];
        size_t got = 0;
        while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            listing.append(chunk, got);
        if (pclose(pipe) != 0)
            return false;
        return std::all_of(names_.begin(), names_.end(), [&listing](const std::string& name) {
            return listing.find(name + "\n") != std::string::npos;
        });
    }

    fs::path root_;
    fs::path target_;
    std::vector<std::string> names_;
    std::string old_;
    bool zip_ = true;
};

// Copies to new names and over old files in the same folder, below root or
// into a folder of its own (on another disk); verified, a kill while a copy is
// read back leaves no file that was not read back under its final name.
class CopyStep : public Step {
public:
    explicit CopyStep(fs::path root) : root_(std::move(root)), out_(root_ / "out") {}
    CopyStep(fs::path root, fs::path out, bool verify = false)
        : root_(std::move(root)), out_(std::move(out)), verify_(verify) {}
    const char* Name() const override { return verify_ ? "verified copy" : "copy"; }

    void Setup(int round) override {
        fs::remove_all(root_);
        fs::remove_all(out_);
        names_.clear();
        for (size_t i = 0; i < kSizes.size(); ++i) {
            std::string fresh = "new" + std::to_string(i), old = "old" + std::to_string(i);
            Write(root_ / "src" / fresh, Pattern(kSizes[i], round * 10 + int(i)));
            Write(root_ / "src" / old, Pattern(kSizes[i], round * 10 + int(i) + 5));
            Write(out_ / old, Pattern(kSizes[i] / 2 + 7, -round - int(i)));
            names_.push_back(fresh);
            names_.push_back(old);
        }
        round_ = round;
    }

    void Work() override {
        RunTransfer(FileTransfer::Kind::Copy, root_ / "src", out_, names_, {false, verify_});
    }

    void Check(bool finished, Tally& tally) override {
        for (size_t i = 0; i < kSizes.size(); ++i) {
            std::string fresh = "new" + std::to_string(i), old = "old" + std::to_string(i);
            std::string wantedNew = Pattern(kSizes[i], round_ * 10 + int(i));
            std::optional<std::string> gotNew = Read(out_ / fresh);
            ++tally.names;
            if (gotNew && *gotNew != wantedNew)
                tally.Fail("copy to a new name is torn: " + (out_ / fresh).string() + " size " +
                           std::to_string(gotNew->size()));
            if (finished && !gotNew)
                tally.Fail("finished copy lacks " + fresh);
            std::string wantedOld = Pattern(kSizes[i], round_ * 10 + int(i) + 5);
            std::string before = Pattern(kSizes[i] / 2 + 7, -round_ - int(i));
            std::optional<std::string> gotOld = Read(out_ / old);
            ++tally.names;
            if (!gotOld || (*gotOld != wantedOld && *gotOld != before))
                tally.Fail("replaced file is neither old nor new: " + old);
            if (finished && gotOld != wantedOld)
                tally.Fail("finished copy did not replace " + old);
        }
        CheckNoStrayNames(out_, names_, tally);
    }

private:
    fs::path root_;
    fs::path out_;
    bool verify_ = false;
    std::vector<std::string> names_;
    int round_ = 0;
};

// Writes a batch file over an old one: the name holds the old bytes or the
// whole new file, never a mix or a part.
class BatchStep : public Step {
public:
    explicit BatchStep(fs::path root) : root_(std::move(root)) {}
    const char* Name() const override { return "batch file over an old one"; }

    void Setup(int round) override {
        fs::remove_all(root_);
        lists_ = std::make_unique<App_ns::EntryLists>();
        for (int i = 0; i < 4000; ++i) {
            std::u16string entry = u"\\round" + Platform_ns::Utf8ToUtf16(std::to_string(round)) +
                                   u"\\folder" + Platform_ns::Utf8ToUtf16(std::to_string(i / 50)) +
                                   u"\\file" + Platform_ns::Utf8ToUtf16(std::to_string(i)) +
                                   u".txt";
            App_ns::SplitEntry(*lists_, String_cl(entry));
        }
        App_ns::PassedOverList passedOver;
        fs::create_directories(root_ / "reference");
        App_ns::WriteBatchFile(U(root_ / "reference" / "Replay.bat"), String_cl(u"Out"), *lists_,
                               passedOver);
        wanted_ = Read(root_ / "reference" / "Replay.bat").value_or(std::string());
        old_ = Pattern(48 << 10, -100 - round);
        Write(root_ / "out" / "Replay.bat", old_);
    }

    void Work() override {
        App_ns::PassedOverList passedOver;
        App_ns::WriteBatchFile(U(root_ / "out" / "Replay.bat"), String_cl(u"Out"), *lists_,
                               passedOver);
    }

    void Check(bool finished, Tally& tally) override {
        std::optional<std::string> got = Read(root_ / "out" / "Replay.bat");
        ++tally.names;
        if (!got || (*got != old_ && *got != wanted_))
            tally.Fail("batch file is neither the old one nor the whole new one");
        if (finished && got != wanted_)
            tally.Fail("finished batch file was not replaced");
        if (wanted_.empty())
            tally.Fail("the reference batch file was not written");
        for (const auto& entry : fs::directory_iterator(root_ / "out")) {
            std::string name = entry.path().filename().string();
            // A temporary of a killed writer is hidden and marked as the program's.
            if (name != "Replay.bat" && !TestSupport::IsTemporaryName(name))
                tally.Fail("stray name " + entry.path().string());
        }
    }

private:
    fs::path root_;
    std::unique_ptr<App_ns::EntryLists> lists_;
    std::string wanted_;
    std::string old_;
};

// Moves from /dev/shm to a folder on the disk.
class MoveAcrossStep : public Step {
public:
    MoveAcrossStep(fs::path source, fs::path destination)
        : source_(std::move(source)), destination_(std::move(destination)) {}
    const char* Name() const override { return "move across file systems"; }

    void Setup(int round) override {
        fs::remove_all(source_);
        fs::remove_all(destination_);
        fs::create_directories(destination_);
        names_.clear();
        for (size_t i = 0; i < kSizes.size(); ++i) {
            std::string name = "moved" + std::to_string(i);
            Write(source_ / name, Pattern(kSizes[i], 100000 + round * 10 + int(i)));
            names_.push_back(name);
        }
        round_ = round;
    }

    void Work() override { RunTransfer(FileTransfer::Kind::Move, source_, destination_, names_); }

    void Check(bool finished, Tally& tally) override {
        for (size_t i = 0; i < kSizes.size(); ++i) {
            std::string wanted = Pattern(kSizes[i], 100000 + round_ * 10 + int(i));
            std::optional<std::string> atSource = Read(source_ / names_[i]);
            std::optional<std::string> atDestination = Read(destination_ / names_[i]);
            tally.names += 2;
            if (atSource && *atSource != wanted)
                tally.Fail("moved file's source changed: " + names_[i]);
            if (atDestination && *atDestination != wanted)
                tally.Fail("moved file is torn: " + names_[i]);
            if (!atSource && !atDestination)
                tally.Fail("moved file is lost: " + names_[i]);
            if (atSource && atDestination)
                ++tally.movedTwice;
            if (finished && (atSource || !atDestination))
                tally.Fail("finished move left " + names_[i] + " in the wrong place");
        }
        CheckNoStrayNames(destination_, names_, tally);
    }

private:
    fs::path source_;
    fs::path destination_;
    std::vector<std::string> names_;
    int round_ = 0;
};

// The files of a folder entry's tree: a few sizes at three depths.
std::vector<std::string> TreeFiles() {
    std::vector<std::string> files;
    for (size_t i = 0; i < kSizes.size(); ++i) {
        const char* folders[] = {"", "a/", "a/b/c/"};
        for (const char* folder : folders)
            files.push_back(folder + std::string("f") + std::to_string(i));
    }
    return files;
}

int TreeSeed(int round, size_t file) {
    return 200000 + round * 100 + static_cast<int>(file);
}

// Anything below folder that is neither an expected file, one of the folders
// they lie in, nor a temporary is a half file under a name of its own.
void CheckTreeHasNoStrayNames(const fs::path& folder, const std::vector<std::string>& files,
                              Tally& tally) {
    if (!fs::exists(folder))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string relative = fs::relative(entry.path(), folder).string();
        std::string name = entry.path().filename().string();
        bool known = TestSupport::IsTemporaryName(name);
        for (const std::string& file : files)
            known = known || file == relative || file.starts_with(relative + "/");
        if (!known)
            tally.Fail("stray name " + entry.path().string());
    }
}

// Copies one folder entry, as a list holds it: over old files inside it, or
// into a folder that is not there yet, which the copy builds aside and which
// then appears whole or not at all.
class FolderCopyStep : public Step {
public:
    explicit FolderCopyStep(fs::path root) : root_(std::move(root)), out_(root_ / "out") {}
    // A copy into out, where the folder is not there yet.
    FolderCopyStep(fs::path root, fs::path out, const char* name)
        : root_(std::move(root)), out_(std::move(out)), name_(name), intoNewFolder_(true) {}
    const char* Name() const override { return name_; }

    void Setup(int round) override {
        fs::remove_all(root_);
        fs::remove_all(out_);
        files_ = TreeFiles();
        for (size_t i = 0; i < files_.size(); ++i) {
            Write(root_ / "src/tree" / files_[i], Pattern(SizeOf(i), TreeSeed(round, i)));
            // Every other file is there already and replaced.
            if (i % 2 == 1 && !intoNewFolder_)
                Write(out_ / "tree" / files_[i], Pattern(SizeOf(i) / 2 + 3, -TreeSeed(round, i)));
        }
        fs::create_directories(out_);
        round_ = round;
    }

    void Work() override { RunTransfer(FileTransfer::Kind::Copy, root_ / "src", out_, {"tree"}); }

    void Check(bool finished, Tally& tally) override {
        const bool folderThere = fs::exists(out_ / "tree");
        for (size_t i = 0; i < files_.size(); ++i) {
            std::string wanted = Pattern(SizeOf(i), TreeSeed(round_, i));
            std::string old = Pattern(SizeOf(i) / 2 + 3, -TreeSeed(round_, i));
            std::optional<std::string> got = Read(out_ / "tree" / files_[i]);
            ++tally.names;
            const bool replaced = i % 2 == 1 && !intoNewFolder_;
            if (got && *got != wanted && (!replaced || *got != old))
                tally.Fail("file of a copied folder is torn: " + files_[i]);
            if (replaced && !got)
                tally.Fail("file a folder's copy replaces is gone: " + files_[i]);
            if (finished && got != wanted)
                tally.Fail("finished folder copy lacks " + files_[i]);
            if (intoNewFolder_ && folderThere && !got)
                tally.Fail("the new folder appeared without " + files_[i]);
        }
        CheckTreeHasNoStrayNames(out_ / "tree", files_, tally);
        // The next run's clean-up (before this check) removed what the killed
        // one built aside.
        if (intoNewFolder_)
            CheckNoStrayNames(out_, {"tree"}, tally, false);
    }

private:
    static size_t SizeOf(size_t file) { return kSizes[file % kSizes.size()]; }

    fs::path root_;
    fs::path out_;
    const char* name_ = "copy of a folder entry";
    bool intoNewFolder_ = false;
    std::vector<std::string> files_;
    int round_ = 0;
};

// Moves one folder entry from /dev/shm to the disk: merged file by file.
class FolderMoveAcrossStep : public Step {
public:
    FolderMoveAcrossStep(fs::path source, fs::path destination)
        : source_(std::move(source)), destination_(std::move(destination)) {}
    const char* Name() const override { return "move of a folder entry across file systems"; }

    void Setup(int round) override {
        fs::remove_all(source_);
        fs::remove_all(destination_);
        fs::create_directories(destination_);
        files_ = TreeFiles();
        for (size_t i = 0; i < files_.size(); ++i)
            Write(source_ / "tree" / files_[i], Pattern(SizeOf(i), TreeSeed(round, i) + 50));
        round_ = round;
    }

    void Work() override { RunTransfer(FileTransfer::Kind::Move, source_, destination_, {"tree"}); }

    void Check(bool finished, Tally& tally) override {
        for (size_t i = 0; i < files_.size(); ++i) {
            std::string wanted = Pattern(SizeOf(i), TreeSeed(round_, i) + 50);
            std::optional<std::string> atSource = Read(source_ / "tree" / files_[i]);
            std::optional<std::string> atDestination = Read(destination_ / "tree" / files_[i]);
            tally.names += 2;
            if (atSource && *atSource != wanted)
                tally.Fail("moved folder's file changed at the source: " + files_[i]);
            if (atDestination && *atDestination != wanted)
                tally.Fail("moved folder's file is torn: " + files_[i]);
            if (!atSource && !atDestination)
                tally.Fail("moved folder's file is lost: " + files_[i]);
            if (atSource && atDestination)
                ++tally.movedTwice;
            if (finished && (atSource || !atDestination))
                tally.Fail("finished folder move left " + files_[i] + " in the wrong place");
        }
        if (finished && fs::exists(source_ / "tree"))
            tally.Fail("finished folder move left its source folder");
        CheckTreeHasNoStrayNames(destination_ / "tree", files_, tally);
    }

private:
    static size_t SizeOf(size_t file) { return kSizes[file % kSizes.size()]; }

    fs::path source_;
    fs::path destination_;
    std::vector<std::string> files_;
    int round_ = 0;
};

// Moves a folder entry of many empty files and a few small ones from the
// build disk onto a stick (FAT or exFAT), where every new name is claimed by
// an empty file before the finished file is renamed over it; after a kill, a
// second run copies one other file into the same output folder, cleaning up
// first. Every file is at its source or whole at the destination, and nothing
// else stays: no claim, no temporary.
class FolderMoveOntoStickStep : public Step {
public:
    FolderMoveOntoStickStep(const char* name, fs::path source, fs::path destination)
        : name_(name), source_(std::move(source)), destination_(std::move(destination)) {}
    const char* Name() const override { return name_; }

    void Setup(int round) override {
        fs::remove_all(source_);
        fs::remove_all(destination_);
        fs::create_directories(destination_);
        files_.clear();
        wanted_.clear();
        for (int i = 0; i < kEmptyFiles + kSmallFiles; ++i) {
            std::string file = (i % 3 == 0 ? "sub/" : "") + std::string("f") + std::to_string(i);
            files_.push_back(file);
            wanted_.push_back(i < kEmptyFiles ? std::string()
                                              : Pattern(1000, 300000 + round * 100 + i));
            Write(source_ / "tree" / file, wanted_.back());
        }
        other_ = Pattern(3000, -300000 - round);
        Write(source_ / "other" / "other.txt", other_);
    }

    void Work() override { RunTransfer(FileTransfer::Kind::Move, source_, destination_, {"tree"}); }

    void Check(bool finished, Tally& tally) override {
        RunTransfer(FileTransfer::Kind::Copy, source_ / "other", destination_, {"other.txt"});
        ++tally.names;
        if (Read(destination_ / "other.txt") != other_)
            tally.Fail("the run after the kill did not copy its file onto " + std::string(name_));
        for (size_t i = 0; i < files_.size(); ++i) {
            std::optional<std::string> atSource = Read(source_ / "tree" / files_[i]);
            std::optional<std::string> atDestination = Read(destination_ / "tree" / files_[i]);
            tally.names += 2;
            if (atSource && *atSource != wanted_[i])
                tally.Fail("file moved onto a stick changed at the source: " + files_[i]);
            if (atDestination && *atDestination != wanted_[i])
                tally.Fail("file moved onto a stick is torn: " + files_[i]);
            if (!atSource && !atDestination)
                tally.Fail("file moved onto a stick is lost: " + files_[i]);
            if (atSource && atDestination)
                ++tally.movedTwice;
            if (finished && (atSource || !atDestination))
                tally.Fail("finished move onto a stick left " + files_[i] + " in the wrong place");
        }
        CheckNothingElseStays(tally);
    }

private:
    static constexpr int kEmptyFiles = 200;
    static constexpr int kSmallFiles = 40;

    // The clean-up removed every claim and temporary of the killed run: a
    // name below the output folder is a moved file, a folder holding them,
    // or the second run's file.
    void CheckNothingElseStays(Tally& tally) const {
        for (const auto& entry : fs::recursive_directory_iterator(destination_)) {
            std::string relative = fs::relative(entry.path(), destination_).string();
            bool known = relative == "other.txt" || relative == "tree" || relative == "tree/sub";
            for (const std::string& file : files_)
                known = known || relative == "tree/" + file;
            if (!known)
                tally.Fail("left on the stick: " + entry.path().string());
        }
    }

    const char* name_;
    fs::path source_;
    fs::path destination_;
    std::vector<std::string> files_;
    std::vector<std::string> wanted_;
    std::string other_;
};

// Runs every step in a child, kills it after delay (none: lets it finish) and
// returns whether it finished and how long it ran.
bool RunChild(std::vector<std::unique_ptr<Step>>& steps,
              std::optional<std::chrono::microseconds> delay, std::chrono::microseconds& ran) {
    auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        for (auto& step : steps)
            step->Work();
        _exit(0);
    }
    if (delay) {
        usleep(static_cast<useconds_t>(delay->count()));
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                started);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SameFileSystem(const fs::path& left, const fs::path& right) {
    struct stat a {
    }, b{};
    return stat(left.c_str(), &a) == 0 && stat(right.c_str(), &b) == 0 && a.st_dev == b.st_dev;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORK_FOLDER\n", argv[0]);
        return 2;
    }
    fs::path work = fs::absolute(argv[1]);
    fs::remove_all(work);
    fs::create_directories(work);
    fs::path shared = "/dev/shm/plovane-crash-" + std::to_string(getpid());

    journalFolder = work / "journal";
    std::vector<std::unique_ptr<Step>> steps;
    steps.push_back(std::make_unique<CopyStep>(work / "copy"));
    steps.push_back(
        std::make_unique<CopyStep>(work / "verified-copy", work / "verified-copy/out", true));
    auto stick = std::make_unique<TestSupport::ScratchDisk>(TestSupport::ScratchDisk::Kind::Fat,
                                                            work / "stick");
    if (stick->IsMounted()) {
        steps.push_back(std::make_unique<CopyStep>(work / "copy-fat", stick->MountPoint() / "out"));
        steps.push_back(std::make_unique<CopyStep>(work / "verified-copy-fat",
                                                   stick->MountPoint() / "verified", true));
    } else
        std::printf("skipped: the copy to FAT (%s)\n", stick->SkipReason().c_str());
    auto exfatStick = std::make_unique<TestSupport::ScratchDisk>(
        TestSupport::ScratchDisk::Kind::ExFat, work / "exfat-stick");
    if (stick->IsMounted())
        steps.push_back(std::make_unique<FolderMoveOntoStickStep>(
            "move of a folder entry onto FAT", work / "onto-fat", stick->MountPoint() / "moved"));
    if (exfatStick->IsMounted())
        steps.push_back(std::make_unique<FolderMoveOntoStickStep>(
            "move of a folder entry onto exFAT", work / "onto-exfat",
            exfatStick->MountPoint() / "moved"));
    else
        std::printf("skipped: the move onto exFAT (%s)\n", exfatStick->SkipReason().c_str());
    steps.push_back(std::make_unique<BatchStep>(work / "batch"));
    steps.push_back(std::make_unique<FolderCopyStep>(work / "folder-copy"));
    steps.push_back(std::make_unique<FolderCopyStep>(work / "new-folder-copy",
                                                     work / "new-folder-copy-out",
                                                     "copy of a folder entry into a new folder"));
    if (stick->IsMounted())
        steps.push_back(std::make_unique<FolderCopyStep>(
            work / "new-folder-copy-fat", stick->MountPoint() / "new-folder",
            "copy of a folder entry into a new folder on FAT"));
    steps.push_back(std::make_unique<ArchiveStep>(work / "archive"));
    std::error_code ignored;
    if (fs::is_directory("/dev/shm") && fs::create_directories(shared, ignored) &&
        !SameFileSystem(shared, work)) {
        steps.push_back(std::make_unique<MoveAcrossStep>(shared / "src", work / "moved"));
        steps.push_back(
            std::make_unique<FolderMoveAcrossStep>(shared / "folder", work / "moved-folder"));
    } else {
        std::printf("skipped: the move across file systems (/dev/shm is missing or on the same "
                    "file system as %s)\n",
                    work.c_str());
    }

    // One run without a kill tells how long the work takes.
    for (auto& step : steps)
        step->Setup(0);
    std::chrono::microseconds duration{};
    Tally tally;
    bool finished = RunChild(steps, std::nullopt, duration);
    if (!finished)
        tally.Fail("the work failed without a kill");
    for (auto& step : steps)
        step->Check(true, tally);

    int killed = 0;
    for (int point = 1; point <= kKillPoints; ++point) {
        // Every other round takes the ways of file systems without O_TMPFILE,
        // renameat2 and copy_file_range.
        Platform_ns::FileSystem::EnableFastPaths(point % 2 == 0);
        for (auto& step : steps)
            step->Setup(point);
        auto delay = duration * point / (kKillPoints + 1);
        std::chrono::microseconds ran{};
        bool done = RunChild(steps, delay, ran);
        killed += done ? 0 : 1;
        // What the next run does first. On a disk without no-replace renames
        // a new name is claimed by an empty file just before the finished copy
        // is renamed over it; a kill between the two leaves the claim, which
        // goes here, never a whole file. A FUSE program may still be carrying
        // out the killed child's last request: the next run comes later.
        usleep(100000);
        Platform_ns::TemporaryJournal::CleanUp(journalFolder.string());
        for (auto& step : steps)
            step->Check(done, tally);
    }
    steps.clear();
    stick.reset(); // unmounted before its folder goes
    exfatStick.reset();
    fs::remove_all(shared, ignored);
    fs::remove_all(work, ignored);

    std::printf("crash test: %d kill points over %lld us of work (%d landed before the work "
                "ended), %d names checked, %d moved files seen at both places, %d failures\n",
                kKillPoints, static_cast<long long>(duration.count()), killed, tally.names,
                tally.movedTwice, tally.failures);
    return tally.failures == 0 ? 0 : 1;
}
