#pragma once
// The main dialog: the file list, the base-directory box and the commands that
// act on the whole list.
#include "app/list/EntryLists.h"
#include "app/list/SavedList.h"
#include "app/progress/TransferSeam.h"
#include "app/scripts/PathListExport.h"
#include "app/transfer/FileTransfer.h"
#include "app/transfer/PassedOverList.h"
#include "app/transfer/TransferRunner.h"
#include "app/window/CommandEnding.h"
#include "base/Error.h"
#include "base/String.h"
#include "base/SysError.h"
#include "platform/qt/Dialog.h"

#include <QIcon>
#include <QPoint>
#include <QSize>

#include <ctime>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace CTL_ns {
class FileListBox_cl;
class ComboBox_cl;
} // namespace CTL_ns

namespace App_ns {

using Base_ns::String_cl;

class FolderEntryKinds;
class ListKeeper;
class ListStatusLine;

class CTrevixDlg : public Platform_ns::Dialog {
    Q_OBJECT
public:
    // Opens the settings store; the destructor closes it. Exports of the list
    // go to exports, which outlives the dialog.
    explicit CTrevixDlg(PathListExport& exports, QWidget* parent = nullptr);
    ~CTrevixDlg() override;

    // Enters the busy state: every control and the window's Close command off.
    void DisableControls();
    // Leaves the busy state; the five list commands follow the list's count.
    void EnableControls();

    // The frame every command runs in: its work, any Error_cl reported with this
    // dialog as owner, and EnableControls last whatever happened. Anything else
    // the work throws (memory running out, a standard exception) is reported as
    // a system error, so no command can end the program.
    void RunCommand(const std::function<void()>& work);

    CTL_ns::FileListBox_cl& FileList() { return *fileList_; }
    CTL_ns::ComboBox_cl& BaseDirectoryBox() { return *baseDirectoryBox_; }
    // The clock, hooks and watch points every move and copy of this dialog uses.
    TransferSeam& Transfers() { return transferSeam_; }

    void OnBnClickedOutputPaths();
    void OnBnClickedClear();
    void OnBnClickedMakeBatch();
    void OnBnClickedCopy();
    void OnBnClickedMove();
    void OnBnClickedBrowseBase();
    void OnBnClickedLoadPaths();
    void OnBnClickedVersion();
    bool OnHelpInfo();
    void OnDropFiles(Platform_ns::ShellDrop* drop);

    // Adds paths from the system (pickers, the clipboard, start-up arguments,
    // a later start) as a drop of them would: the same display texts, the same
    // order. While the dialog is busy they wait until it is not.
    void AddFiles(const std::vector<String_cl>& paths);

    // Adds the files a start of the program was given; those that do not
    // exist are left out and named in one box.
    void AddStartFiles(const std::vector<String_cl>& paths);

    // Brings back the list on offer (the status line's "恢复上次的列表").
    void OnRestoreList();
    // The list as it is kept on disk.
    // The list as it is now, to be saved.
    SavedListBytes ListAsSaved() const;
    ListStatusLine& StatusLine() { return *statusLine_; }
    // Null before the dialog is created.
    ListKeeper* Keeper() { return keeper_.get(); }

    // The file list's commands, each in the context menu with this caption.
    void OnAddFiles();             // "添加文件…"
    void OnAddFolder();            // "添加文件夹…"
    void OnDeleteSelected();       // "从列表中删除", Delete
    void OnOpenContainingFolder(); // "打开所在文件夹"
    void OnCopyPaths();            // "复制路径"
    void OnPaste();                // "粘贴", Ctrl+V
    void OnSaveArchive();          // "保存为压缩包…", Ctrl+Shift+S
    void OnAddGitChanges();        // "添加 Git 改动…", Ctrl+G
    void OnAddChangedFiles();      // "添加有改动的文件…"
    // Adds the files a Git working copy changed, as a drop of their full
    // paths would: since the commit named reference when since is true, else
    // those not yet committed. An empty base folder box gets the working
    // copy's top folder first; what could not be gathered is named in one box
    // afterwards, and a folder in no repository, a bare repository or a name
    // that is no commit in a box of its own, with nothing added.
    void AddGitChanges(const String_cl& folder, bool since, const std::string& reference);
    // Adds every regular file below folder changed after since, as a drop of
    // their full paths would (version-control folders passed over).
    void AddChangedFiles(const String_cl& folder, timespec since);
    // The context menu, built once; null before the dialog is created.
    QMenu* ListMenu() const { return listMenu_; }

protected:
    QWidget* BindControl(const Platform_ns::ControlTemplate& control) override;
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnHelp() override { OnHelpInfo(); }
    void OnDrop(Platform_ns::ShellDrop& drop) override { OnDropFiles(&drop); }
    bool AcceptsDrops() const override;
    void changeEvent(QEvent* event) override;

private:
    static Base_ns::SysError_cl MakeError(int code, int line, const String_cl& remark);
    void RestoreRecentBaseDirectories();
    void DeclareSettings();
    // The choices beside 复制 and 移动, as last left, and kept as changed.
    void RestoreChoices();
    void StoreChoice(const String_cl& key, int box);
    FileTransfer::Choices ChosenForTransfer() const;
    // Gives the window the size kept from an earlier run, if any.
    void RestoreWindowSize();
    // Keeps the window's size for the next run when it changed in this one.
    void RememberWindowSize();
    void ShowVersionBox();
    // Stores a setting a command chose (a folder it used).
    static void StoreSetting(const String_cl& key, const String_cl& value);
    // The box for an archive not written: its name and why.
    void ShowArchiveFailure(const String_cl& fileName, const String_cl& reason);
    // Records a base directory the command used: in the recent list and at the
    // top of the box. Nothing for an empty text.
    void RememberBaseDirectory(const String_cl& baseDirectory);

    void RunTransfer(FileTransfer::Kind kind);
    // The box naming the entries the transfer could not handle, if any.
    // The end of a copy or move: a report when not all arrived or after a
    // cancel, else the line under the list.
    void ShowTransferEnding(const FileTransfer& transfer, const TransferRunner::Result& result,
                            const String_cl& outputDir);
    // A report for ending when it needs one, else its line under the list. A
    // program asked to end says nothing more: nobody may be there to read it.
    void ShowEnding(const CommandEnding& ending);
    // Adds gathered full paths (native bytes) as a drop of them does, while
    // the dialog is busy with the command that gathered them.
    void AddGatheredPaths(const std::vector<std::string>& paths);
    // The base folder as the command starting now uses it: the box's text made
    // absolute against the working folder of this moment (AbsoluteBaseFolder).
    String_cl BaseFolderNow() const;
    std::vector<FileTransfer::Entry> ListedEntries() const;
    // Splits every entry's display text into the folders and files it names,
    // for the written scripts, in the lists' form:
    // entries with a ".." component are passed over with their reason, and a
    // dropped name ending in a backslash, which Windows reads as a folder and
    // which the scripts keep out alike. kinds tells the folder entries.
    void GatherScriptEntries(EntryLists& lists, PassedOverList& passedOver,
                             const FolderEntryKinds& kinds) const;
    void LoadPathList(const String_cl& fileName);
    String_cl DisplayTextOf(int index) const;
    String_cl FullPathOf(int index) const;
    FileTransfer::Entry EntryAt(int index) const;
    // The file entry index stands for, found as a copy finds it.
    String_cl FileOf(int index) const;

    // Ends the dialog when the program is asked to end (TerminationRequest),
    // once the command in progress, if any, has stopped.
    void WatchTerminationRequests();
    void CreateListMenu();
    QAction* AddListAction(const char16_t* caption, void (CTrevixDlg::*command)());
    void ShowListMenu(QPoint at);
    // The entry whose folder "打开所在文件夹" opens: the current one when it is
    // selected, else the first selected; -1 for none.
    int ChosenEntry() const;
    // The folder holding the file of entry index.
    String_cl ContainingFolderOf(int index) const;
    void AddWaitingFiles();
    // Saves the list as it changes and offers back the one kept before.
    void KeepList();
    void UpdateStatusLine();
    // Shows each entry's state, checked when it is added and when the window
    // is active again.
    void WatchEntryStates();
    // Notes the base folder a look at the list's entries goes through.
    void NoteLookBase(const String_cl& base);
    // Whether every look at the list's entries since the whole list was last
    // looked at went through base: only then does what they found of a
    // loaded entry, which is found under the base folder, hold for a command
    // using base.
    bool LoadedLooksHold(const String_cl& base) const;

    PathListExport& exports_;
    QIcon icon_;
    QSize startSize_; // after RestoreWindowSize; invalid before
    CTL_ns::FileListBox_cl* fileList_ = nullptr;
    CTL_ns::ComboBox_cl* baseDirectoryBox_ = nullptr;
    ListStatusLine* statusLine_ = nullptr;
    std::unique_ptr<ListKeeper> keeper_;
    TransferSeam transferSeam_;
    QMenu* listMenu_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* openFolderAction_ = nullptr;
    QAction* copyPathsAction_ = nullptr;
    bool inCommand_ = false; // within RunCommand
    QAction* saveArchiveAction_ = nullptr;
    QAction* gitChangesAction_ = nullptr;
    QAction* changedFilesAction_ = nullptr;
    // Paths that arrived while the dialog was busy.
    std::vector<String_cl> waitingFiles_;
    // The base folder of the looks at the entries (NoteLookBase), and whether
    // they went through more than one.
    std::optional<String_cl> lookBase_;
    bool lookBasesDiffer_ = false;
};

// True when path begins with prefix, unit for unit: on a file system that tells
// letter case apart, "/x/Foo" is no prefix of "/x/foo/a.txt". The prefix is a
// text prefix, not a folder one ("/data" is a prefix of "/database/b.txt").
bool StartsWithExactly(const String_cl& path, const String_cl& prefix);

} // namespace App_ns
