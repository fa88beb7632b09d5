// Runs one command of the main dialog offscreen, as a user would, and times it.
//   bench_dialog drop PATHS BASE         drops the absolute paths of PATHS
//   bench_dialog fill PATHS BASE         hands the same paths to the drop
//                                        handler directly, without the URLs of a
//                                        drop: what the list itself costs
//   bench_dialog copy|move LIST BASE OUT  drops BASE/each line of LIST, then
//                                        copies or moves into OUT
//   bench_dialog update|verify LIST BASE OUT
//                                        the same copy with "只复制有变化的文件"
//                                        or "复制后校验" chosen
//   bench_dialog batch PATHS BASE FILE   drops PATHS, then writes the batch FILE
//   bench_dialog export PATHS BASE       drops PATHS, then "输出路径"
//   bench_dialog import FILE LINES       "直接载入路径" of FILE (LINES entries) into
//                                        the empty list
//   bench_dialog keep PATHS BASE FILE    writes the kept list the window would
//                                        save after a drop of PATHS to FILE
//   bench_dialog restore FILE LINES      finds FILE (LINES entries) as the list
//                                        a killed run left, then brings it back
//                                        through the status line's offer
//   bench_dialog archive FOLDER FILE     drops FOLDER (one folder entry), then
//                                        "保存为压缩包…" as FILE (its ending
//                                        gives the type)
//   bench_dialog git-changes REPO REF COUNT
//                                        "添加 Git 改动…" of the working copy
//                                        REPO: since REF, or the uncommitted
//                                        changes for "-"; COUNT files expected
//   bench_dialog changed-since FOLDER STAMP COUNT
//                                        "添加有改动的文件…" of FOLDER, changed
//                                        after STAMP's modification time
// BASE is the text of the base-directory box. The time covers the command from
// the click (or the drop) until the view has caught up, not the start of the
// program or the drop that fills the list beforehand. Prints "key value" lines:
// seconds, entries, peak_mb (own_peak_mb for a drop: above what the driver's
// input holds), resident_mb (what stays held at the end) and what the command
// produced. Exits with 1 when a
// message box was shown or the list did not hold what it should.
#include "BenchSession.h"

#include "CTL/FileListBox.h"
#include "app/list/ListKeeper.h"
#include "app/list/SavedList.h"
#include "app/scripts/PathListExport.h"
#include "base/Error.h"
#include "platform/files/WholeFile.h"
#include "platform/qt/ShellDrop.h"
#include "platform/text/Text.h"
#include "res/Resource.h"
#include "support/ListKeeperProbe.h"
#include "support/SavedListBytes.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Bench_ns::BenchSession;
using Clock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    BenchSession::ProcessEvents();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string> UnderBase(const std::string& base, const std::vector<std::string>& list) {
    std::vector<std::string> paths;
    paths.reserve(list.size());
    for (const std::string& line : list) {
        std::string path = base;
        path += '/';
        path += line;
        paths.push_back(std::move(path));
    }
    return paths;
}

// Fills the list as the user would before a command, and waits, as the user
// does, until the list has looked at what it holds (a folder's files counted
// in the status line); not timed.
void DropAll(BenchSession& session, const std::vector<std::string>& paths) {
    QByteArray uriList = Bench_ns::UriListOf(paths);
    if (!session.DragEnter(uriList) || !session.Drop(uriList))
        throw std::runtime_error("the dialog refused the drop");
    BenchSession::ProcessEvents();
    while (session.Dialog().FileList().Checking()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        BenchSession::ProcessEvents();
    }
}

long long FileSize(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    return error ? -1 : static_cast<long long>(size);
}

// What a command wrote; nothing written is a failure of the run.
void PrintBytes(long long bytes, const char* what) {
    if (bytes <= 0)
        throw std::runtime_error(std::string("no ") + what + " was written");
    std::printf("bytes %lld\n", bytes);
}

// The Result.txt of the export, in its private folder under the runtime folder.
std::filesystem::path ExportedFile(const BenchSession& session) {
    for (const auto& entry : std::filesystem::directory_iterator(session.Folder() + "/runtime")) {
        if (entry.path().filename().string().rfind("plovane-export-", 0) == 0)
            return entry.path() / "Result.txt";
    }
    return {};
}

int Drop(BenchSession& session, const std::string& pathsFile, const std::string& base) {
    std::vector<std::string> paths = Bench_ns::ReadLines(pathsFile);
    QByteArray uriList = Bench_ns::UriListOf(paths);
    session.SetBaseDirectory(base);
    // The base folder is typed well before the drop, and the list is kept
    // again soon after a change: that save is done before the drop begins,
    // not in the middle of it as it would be for a drop that takes longer
    // than the delay of the save.
    session.Dialog().Keeper()->SaveNow();
    std::printf("peak_before_mb %.1f\n", Bench_ns::PeakMegabytes());
    // The program's own memory: what the drag and drop add to what the
    // driver's paths and their uri-list already hold.
    double before = Bench_ns::ResidentMegabytes();
    bool ownPeak = Bench_ns::ResetPeak();
    // A file manager's drag enters before it drops; the enter looks at the
    // paths too, so its time is shown beside the drop's.
    bool accepted = false;
    double enter = SecondsOf([&] { accepted = session.DragEnter(uriList); });
    if (!accepted)
        throw std::runtime_error("the dialog refused the drag");
    double drop = SecondsOf([&] { accepted = session.Drop(uriList); });
    if (!accepted)
        throw std::runtime_error("the dialog refused the drop");
    std::printf("enter_seconds %.6f\nseconds %.6f\n", enter, drop);
    if (ownPeak)
        std::printf("own_peak_mb %.1f\n", Bench_ns::PeakSinceResetMegabytes() - before);
    return static_cast<int>(paths.size());
}

int Fill(BenchSession& session, const std::string& pathsFile, const std::string& base) {
    std::vector<std::u16string> paths;
    for (const std::string& path : Bench_ns::ReadLines(pathsFile))
        paths.push_back(Platform_ns::Utf8ToUtf16(path));
    session.SetBaseDirectory(base);
    int count = static_cast<int>(paths.size());
    Platform_ns::ShellDrop drop(std::move(paths));
    std::printf("seconds %.6f\n", SecondsOf([&] { session.Dialog().OnDropFiles(&drop); }));
    return count;
}

// The choices beside the commands, as the user leaves them before the click.
struct Choices {
    bool onlyChanged = false;
    bool verify = false;
};

int Transfer(BenchSession& session, bool move, const std::string& listFile, const std::string& base,
             const std::string& output, Choices choices = {}) {
    std::vector<std::string> list = Bench_ns::ReadLines(listFile);
    session.SetBaseDirectory(base + "/");
    DropAll(session, UnderBase(base, list));
    session.Answer(output);
    auto& dialog = session.Dialog();
    dialog.SetControlChecked(Resource_ns::kOnlyChangedBox, choices.onlyChanged);
    dialog.SetControlChecked(Resource_ns::kVerifyBox, choices.verify);
    double seconds = SecondsOf([&] { move ? dialog.OnBnClickedMove() : dialog.OnBnClickedCopy(); });
    std::printf("seconds %.6f\n", seconds);
    return static_cast<int>(list.size());
}

int Batch(BenchSession& session, const std::string& pathsFile, const std::string& base,
          const std::string& batchFile) {
    std::vector<std::string> paths = Bench_ns::ReadLines(pathsFile);
    session.SetBaseDirectory(base);
    DropAll(session, paths);
    session.Answer(batchFile);
    std::printf("seconds %.6f\n", SecondsOf([&] { session.Dialog().OnBnClickedMakeBatch(); }));
    PrintBytes(FileSize(batchFile), "batch file");
    return static_cast<int>(paths.size());
}

int Export(BenchSession& session, const std::string& pathsFile, const std::string& base) {
    std::vector<std::string> paths = Bench_ns::ReadLines(pathsFile);
    session.SetBaseDirectory(base);
    DropAll(session, paths);
    std::printf("seconds %.6f\n", SecondsOf([&] { session.Dialog().OnBnClickedOutputPaths(); }));
    PrintBytes(FileSize(ExportedFile(session)), "exported file");
    session.Exports().RemoveAll();
    return static_cast<int>(paths.size());
}

int Import(BenchSession& session, const std::string& listFile, const std::string& lines) {
    session.Answer(listFile);
    std::printf("seconds %.6f\n", SecondsOf([&] { session.Dialog().OnBnClickedLoadPaths(); }));
    return std::stoi(lines);
}

int Keep(const std::string& pathsFile, const std::string& base, const std::string& keptFile) {
    App_ns::SavedList list;
    list.baseFolder = Platform_ns::Utf8ToUtf16(base);
    for (const std::string& path : Bench_ns::ReadLines(pathsFile)) {
        std::u16string fullPath = Platform_ns::Utf8ToUtf16(path);
        const bool below = fullPath.starts_with(list.baseFolder);
        const int from = below ? static_cast<int>(list.baseFolder.size()) : 0;
        list.entries.push_back({std::move(fullPath), from, u"", App_ns::SavedEntry::Origin::Drop});
    }
    if (!Platform_ns::WriteWholeFile(keptFile, TestSupport::EncodeSavedList(list)))
        throw std::runtime_error("the kept list could not be written");
    return 0;
}

int Restore(BenchSession& session, const std::string& keptFile, const std::string& lines) {
    App_ns::ListKeeper& keeper = *session.Dialog().Keeper();
    // Where a run that was killed leaves its list; the window looks at it as
    // at a start, off its thread, before the user can ask for it.
    std::filesystem::copy_file(keptFile, App_ns::ListKeeperProbe::ListPath(keeper),
                               std::filesystem::copy_options::overwrite_existing);
    keeper.Start();
    while (keeper.OfferedCount() == 0)
        BenchSession::ProcessEvents();
    std::printf("seconds %.6f\n", SecondsOf([&] { session.Dialog().OnRestoreList(); }));
    // The list brought back is saved within a second: its peak counts too.
    keeper.SaveNow();
    return std::stoi(lines);
}

int Archive(BenchSession& session, const std::string& folder, const std::string& archiveFile) {
    std::string parent = std::filesystem::path(folder).parent_path().string();
    session.SetBaseDirectory(parent + "/");
    DropAll(session, {folder});
    session.Answer(archiveFile);
    std::printf("seconds %.6f\n", SecondsOf([&] { session.Dialog().OnSaveArchive(); }));
    PrintBytes(FileSize(archiveFile), "archive");
    return 1;
}

int GitChanges(BenchSession& session, const std::string& repository, const std::string& reference,
               const std::string& count) {
    session.SetBaseDirectory(repository + "/");
    const App_ns::String_cl folder(Platform_ns::Utf8ToUtf16(repository));
    const bool since = reference != "-";
    std::printf("seconds %.6f\n", SecondsOf([&] {
                    session.Dialog().AddGitChanges(folder, since, since ? reference : "");
                }));
    return std::stoi(count);
}

int ChangedSince(BenchSession& session, const std::string& folder, const std::string& stamp,
                 const std::string& count) {
    struct stat status {};
    if (::stat(stamp.c_str(), &status) != 0)
        throw std::runtime_error("no stamp file " + stamp);
    session.SetBaseDirectory(folder + "/");
    const App_ns::String_cl text(Platform_ns::Utf8ToUtf16(folder));
    std::printf("seconds %.6f\n",
                SecondsOf([&] { session.Dialog().AddChangedFiles(text, status.st_mtim); }));
    return std::stoi(count);
}

int Run(BenchSession& session, const std::vector<std::string>& args) {
    const std::string& command = args[0];
    if (command == "drop" && args.size() == 3)
        return Drop(session, args[1], args[2]);
    if (command == "fill" && args.size() == 3)
        return Fill(session, args[1], args[2]);
    if ((command == "copy" || command == "move") && args.size() == 4)
        return Transfer(session, command == "move", args[1], args[2], args[3]);
    if ((command == "update" || command == "verify") && args.size() == 4)
        return Transfer(session, false, args[1], args[2], args[3],
                        {command == "update", command == "verify"});
    if (command == "batch" && args.size() == 4)
        return Batch(session, args[1], args[2], args[3]);
    if (command == "export" && args.size() == 3)
        return Export(session, args[1], args[2]);
    if (command == "import" && args.size() == 3)
        return Import(session, args[1], args[2]);
    if (command == "keep" && args.size() == 4)
        return Keep(args[1], args[2], args[3]);
    if (command == "restore" && args.size() == 3)
        return Restore(session, args[1], args[2]);
    if (command == "archive" && args.size() == 3)
        return Archive(session, args[1], args[2]);
    if (command == "git-changes" && args.size() == 4)
        return GitChanges(session, args[1], args[2], args[3]);
    if (command == "changed-since" && args.size() == 4)
        return ChangedSince(session, args[1], args[2], args[3]);
    throw std::invalid_argument("usage");
}

void Usage() {
    std::fprintf(stderr, "usage: bench_dialog drop|fill PATHS BASE\n"
                         "       bench_dialog copy|move LIST BASE OUT\n"
                         "       bench_dialog update|verify LIST BASE OUT\n"
                         "       bench_dialog batch PATHS BASE FILE\n"
                         "       bench_dialog export PATHS BASE\n"
                         "       bench_dialog import FILE LINES\n"
                         "       bench_dialog keep PATHS BASE FILE\n"
                         "       bench_dialog restore FILE LINES\n"
                         "       bench_dialog archive FOLDER FILE\n"
                         "       bench_dialog git-changes REPO REF|- COUNT\n"
                         "       bench_dialog changed-since FOLDER STAMP COUNT\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        BenchSession session(argc, argv);
        int expected = Run(session, args);
        int entries = session.ListCount();
        std::printf("entries %d\npeak_mb %.1f\nresident_mb %.1f\n", entries,
                    Bench_ns::PeakMegabytes(), Bench_ns::ResidentMegabytes());
        for (const std::string& box : session.Boxes())
            std::fprintf(stderr, "message box: %s\n", box.c_str());
        if (entries != expected) {
            std::fprintf(stderr, "the list holds %d entries, not %d\n", entries, expected);
            return 1;
        }
        return session.Boxes().empty() ? 0 : 1;
    } catch (const std::invalid_argument&) {
        Usage();
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_dialog: %s\n", error.what());
        return 1;
    } catch (const Base_ns::Error_cl& error) {
        std::fprintf(stderr, "bench_dialog: %s\n",
                     Platform_ns::Utf16ToUtf8(error.GetDescription().View()).c_str());
        return 1;
    }
}
