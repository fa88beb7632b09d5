/*
 * Runs the main window around one list whose entries have a display text and a full path. Drops,
 * pasted files and picked files all take the drop path, which cuts the base folder off the display
 * text; loaded path lists are added word by word. Commands that change the list or write files run
 * inside RunCommand, which reports failures, restores the controls and posts files that arrived
 * meanwhile. Folders and batch lines are made from the display texts, while transfers get both
 * texts. The constructor opens the storage for recent and last-used folders, and the destructor
 * closes it.
 */
#include "app/CTrevixDlg.h"

#include "CTL/ComboBox.h"
#include "CTL/FileListBox.h"
#include "IO/FileStream.h"
#include "IO/TextIStream.h"
#include "SystemInfo/DragInfo.h"
#include "app/AppInfo.h"
#include "app/BatchFile.h"
#include "app/EntryLists.h"
#include "app/PathListExport.h"
#include "app/Paths.h"
#include "app/Pickers.h"
#include "app/SettingsKeys.h"
#include "app/TransferRunner.h"
#include "platform/DesktopHandler.h"
#include "platform/FileSystem.h"
#include "platform/ProcessInfo.h"
#include "platform/Text.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/ShellDrop.h"
#include "res/AppIcon.h"
#include "res/MainDialogTemplate.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <algorithm>
#include <vector>

namespace App_ns {

using namespace Resource_ns;

namespace {

bool IsSeparator(char16_t unit) {
    return unit == u'\\' || unit == u'/';
}

// Only A to Z are folded; other letters must match exactly, so "É" and "é" differ.
bool EqualIgnoringAsciiCase(char16_t left, char16_t right) {
    auto lower = [](char16_t unit) -> char16_t {
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
    };
    return lower(left) == lower(right);
}

} // namespace

bool StartsWithIgnoringAsciiCase(const String_cl& path, const String_cl& prefix) {
    // Keeps path[at] in range below. An empty prefix matches every path, so AddDroppedPath tests
    // for one itself.
    if (path.GetLength() < prefix.GetLength())
        return false;
    for (int at = 0; at < prefix.GetLength(); ++at) {
        if (!EqualIgnoringAsciiCase(path[at], prefix[at]))
            return false;
    }
    return true;
}

CTrevixDlg::CTrevixDlg(QWidget* parent)
    : Platform_ns::Dialog(MainDialogTemplate(), parent), icon_(AppIcon()) {
    // Opened here because OnInitDialog already reads the recent base folders and declares
    // settings.
    Storage_ns::InitFileStorage(String_cl(kProductName));
}

CTrevixDlg::~CTrevixDlg() {
    Storage_ns::CloseFileStorage();
}

// Creates the two controls that need their own classes and keeps pointers to them. Later methods
// use these without a null check, so the template must hold both ids.
QWidget* CTrevixDlg::BindControl(const Platform_ns::ControlTemplate& control) {
    if (control.id == kFileList)
        return fileList_ = new CTL_ns::FileListBox_cl(this);
    if (control.id == kBaseDirectoryBox)
        return baseDirectoryBox_ = new CTL_ns::ComboBox_cl(this);
    return nullptr;
}

void CTrevixDlg::OnInitDialog() {
    setWindowIcon(icon_);
    setWindowTitle(QString::fromUtf16(kProductName) + u' ' + QString::fromUtf16(kVersion));
    RestoreRecentBaseDirectories();
    DeclareSettings();
    CreateListMenu();
    // With the list empty, this leaves output, clear, copy, move and batch off from the start.
    EnableControls();
}

void CTrevixDlg::CreateListMenu() {
    listMenu_ = new QMenu(this);
    AddListAction(u"添加文件…", &CTrevixDlg::OnAddFiles);
    AddListAction(u"添加文件夹…", &CTrevixDlg::OnAddFolder);
    deleteAction_ = AddListAction(u"从列表中删除", &CTrevixDlg::OnDeleteSelected);
    deleteAction_->setShortcut(QKeySequence::Delete);
    listMenu_->addSeparator();
    openFolderAction_ = AddListAction(u"打开所在文件夹", &CTrevixDlg::OnOpenContainingFolder);
    copyPathsAction_ = AddListAction(u"复制路径", &CTrevixDlg::OnCopyPaths);
    AddListAction(u"粘贴", &CTrevixDlg::OnPaste)->setShortcut(QKeySequence::Paste);
    // Off only while the menu shows without a selection: the keys stay live.
    connect(listMenu_, &QMenu::aboutToHide, this, [this] {
        for (QAction* action : {deleteAction_, openFolderAction_, copyPathsAction_})
            action->setEnabled(true);
    });
    // Without this policy Qt does not emit the signal connected below.
    fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fileList_, &QWidget::customContextMenuRequested, this, &CTrevixDlg::ShowListMenu);
}

QAction* CTrevixDlg::AddListAction(const char16_t* caption, void (CTrevixDlg::*command)()) {
    QAction* action = listMenu_->addAction(QString::fromUtf16(caption));
    // The keys work while the list has the focus; in the base-folder box Ctrl+V
    // and Delete keep editing its text.
    action->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut fires only for a focused widget that holds the action, so the list needs
    // the action as well as the menu.
    fileList_->addAction(action);
    connect(action, &QAction::triggered, this, command);
    return action;
}

void CTrevixDlg::ShowListMenu(QPoint at) {
    const bool selected = !fileList_->SelectedIndexes().empty();
    for (QAction* action : {deleteAction_, openFolderAction_, copyPathsAction_})
        action->setEnabled(selected);
    // Not exec: the menu runs in the dialog's own event loop, as every other
    // part of the window does.
    listMenu_->popup(fileList_->viewport()->mapToGlobal(at));
}

void CTrevixDlg::RestoreRecentBaseDirectories() {
    const StringList* recent = Storage_ns::GetRecentRecordFromFile()->GetRecords(kKeyBaseDirectory);
    // An empty list counts as no list: the box stays empty.
    if (recent != nullptr && !recent->Begin().IsEmpty())
        baseDirectoryBox_->AddItems(recent);
}

void CTrevixDlg::DeclareSettings() {
    Storage_ns::Custom_cl* custom = Storage_ns::GetCustomFromFile();
    custom->AddCustom(kKeyOutputDirectory, String_cl());
    custom->AddCustom(kKeyBatchDirectory, String_cl());
    custom->AddCustom(kKeyPathListDirectory, String_cl());
}

void CTrevixDlg::DisableControls() {
    for (int id : {kBaseDirectoryBox, kBrowseBaseButton, kFileList, kOutputPathsButton,
                   kClearButton, kCopyButton, kMoveButton, kLoadPathsButton, kMakeBatchButton,
                   kVersionButton, kCloseButton})
        EnableControl(id, false);
    // The close command doubles as the busy flag: AcceptsDrops reads it, so AddFiles holds paths
    // back until EnableControls turns it on again.
    SetCloseCommandEnabled(false);
}

// Runs at start-up and after each RunCommand. The buttons that work on entries follow the list's
// count, so a change to the list made outside RunCommand would leave them stale.
void CTrevixDlg::EnableControls() {
    for (int id : {kBaseDirectoryBox, kBrowseBaseButton, kFileList})
        EnableControl(id, true);
    for (int id : {kOutputPathsButton, kClearButton, kCopyButton, kMoveButton})
        EnableControl(id, fileList_->GetCount() > 0);
    EnableControl(kLoadPathsButton, true);
    EnableControl(kMakeBatchButton, fileList_->GetCount() > 0);
    EnableControl(kVersionButton, true);
    EnableControl(kCloseButton, true);
    SetCloseCommandEnabled(true);
}

bool CTrevixDlg::AcceptsDrops() const {
    return IsCloseCommandEnabled();
}

// Runs the work at once, on the caller's stack, so the work may capture pointers to the caller's
// locals. It must raise its failures as Error_cl or a class derived from it; any other exception
// passes straight through.
void CTrevixDlg::RunCommand(const std::function<void()>& work) {
    try {
        work();
    } catch (const Base_ns::Error_cl& error) {
        error.Report(Handle());
    }
    // Reached after success, an early return and a reported failure alike, so a command can
    // disable the controls or leave on a cancelled picker without cleaning up.
    EnableControls();
    // Posted, not called, because adding the files enters RunCommand again.
    if (!waitingFiles_.empty())
        Post([this] { AddWaitingFiles(); });
}

void CTrevixDlg::OnCommand(int id) {
    switch (id) {
    case kOutputPathsButton:
        return OnBnClickedOutputPaths();
    case kClearButton:
        return OnBnClickedClear();
    case kMakeBatchButton:
        return OnBnClickedMakeBatch();
    case kCopyButton:
        return OnBnClickedCopy();
    case kMoveButton:
        return OnBnClickedMove();
    case kBrowseBaseButton:
        return OnBnClickedBrowseBase();
    case kLoadPathsButton:
        return OnBnClickedLoadPaths();
    case kVersionButton:
        return OnBnClickedVersion();
    case kCloseButton:
        reject();
        return;
    default:
        return;
    }
}

void CTrevixDlg::ShowVersionBox() {
    String_cl text(kProductName);
    text += u"\r\n\r\n";
    text += kVersion;
    text += u"\r\n\r\nOstrel制作\r\n\r\n";
    text += kMakerWebAddress;
    Platform_ns::ShowMessageBox(Handle(), text.Std(), Platform_ns::ApplicationName());
}

void CTrevixDlg::OnBnClickedVersion() {
    ShowVersionBox();
}

bool CTrevixDlg::OnHelpInfo() {
    ShowVersionBox();
    return true;
}

void CTrevixDlg::OnBnClickedClear() {
    // Goes through RunCommand for the refresh of the buttons, which turn off with the emptied
    // list.
    RunCommand([this] { fileList_->Clear(); });
}

void CTrevixDlg::OnBnClickedBrowseBase() {
    String_cl chosen = ChooseFolder(String_cl(u"请设置基础目录："), baseDirectoryBox_->GetText());
    // A cancelled choice comes back empty and leaves the box as it was.
    if (!chosen.IsEmpty())
        baseDirectoryBox_->SetWindowText(chosen.Std());
}

void CTrevixDlg::OnDropFiles(Platform_ns::ShellDrop* drop) {
    RunCommand([this, drop] {
        // Read once, so every path of one drop is cut against the same base folder.
        String_cl baseDirectory(GetControlText(kBaseDirectoryBox));
        SystemInfo_ns::DragInfo_cl paths(drop);
        for (auto id = paths.Begin(); !id.IsEmpty(); id.Next()) {
            id.Check();
            AddDroppedPath(baseDirectory, id.Value());
        }
    });
}

void CTrevixDlg::AddFiles(const std::vector<String_cl>& paths) {
    if (paths.empty())
        return;
    // While a transfer has the controls off, paths wait in order of arrival. Otherwise they are
    // wrapped as a drop, to get the same base-folder cut and error report.
    if (!AcceptsDrops()) {
        waitingFiles_.insert(waitingFiles_.end(), paths.begin(), paths.end());
        return;
    }
    std::vector<std::u16string> dropped;
    for (const String_cl& path : paths)
        dropped.push_back(path.Std());
    Platform_ns::ShellDrop drop(std::move(dropped));
    // The drop is a local object; this works because OnDropFiles is finished with it when it
    // returns.
    OnDropFiles(&drop);
}

void CTrevixDlg::AddWaitingFiles() {
    // Tested again because another command may have begun between the post and this call.
    if (waitingFiles_.empty() || !AcceptsDrops())
        return;
    std::vector<String_cl> paths = std::move(waitingFiles_);
    // Emptied before AddFiles: the RunCommand inside it would otherwise find files waiting and
    // post this method again.
    waitingFiles_.clear();
    AddFiles(paths);
}

void CTrevixDlg::OnAddFiles() {
    AddFiles(ChooseFilesToOpen(baseDirectoryBox_->GetText()));
}

void CTrevixDlg::OnAddFolder() {
    String_cl folder = ChooseFolder(String_cl(u"添加文件夹"), baseDirectoryBox_->GetText());
    if (!folder.IsEmpty())
        AddFiles({folder});
}

void CTrevixDlg::OnDeleteSelected() {
    RunCommand([this] { fileList_->DeleteItems(fileList_->SelectedIndexes()); });
}

void CTrevixDlg::OnOpenContainingFolder() {
    int index = ChosenEntry();
    if (index < 0)
        return;
    String_cl folder = ContainingFolderOf(index);
    // A desktop without a handler has nothing to show; the program has no
    // message for that, and the list is unchanged either way.
    if (!folder.IsEmpty())
        (void)Platform_ns::OpenFolder(Platform_ns::Utf16ToUtf8(folder.Std()));
}

// Picks one row when several are selected: the current row if it is among them, else the first one
// returned. With 2, 5 and 7 selected, current row 5 gives 5 and current row 9 gives 2. No
// selection gives -1.
int CTrevixDlg::ChosenEntry() const {
    const std::vector<int> selected = fileList_->SelectedIndexes();
    if (selected.empty())
        return -1;
    const int current = fileList_->currentIndex().row();
    for (int index : selected) {
        if (index == current)
            return current;
    }
    return selected.front();
}

// For a loaded "sub\a.txt" and the base folder "/home/me", the joined path becomes
// "/home/me/sub/a.txt" and the result "/home/me/sub". A path with no slash gives an empty result,
// and the caller then opens nothing.
String_cl CTrevixDlg::ContainingFolderOf(int index) const {
    std::u16string path = FullPathOf(index).Std();
    if (fileList_->GetOrigin(index) == CTL_ns::EntryOrigin::PathList) {
        // A loaded entry is written the Windows way, relative to the base folder.
        if (path.empty() || (path[0] != u'/' && path[0] != u'\\'))
            path = String_cl(GetControlText(kBaseDirectoryBox)).Std() + u'/' + path;
        // Done for loaded entries alone: in the path of a real file a backslash can be part of the
        // name.
        std::replace(path.begin(), path.end(), u'\\', u'/');
    }
    const std::size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return String_cl();
    // For a file directly in the root the slash itself is kept, giving "/" instead of an empty
    // text.
    return String_cl(path.substr(0, slash == 0 ? 1 : slash));
}

void CTrevixDlg::OnCopyPaths() {
    std::u16string lines;
    for (int index : fileList_->SelectedIndexes()) {
        // Lines are separated, not ended, by the break, so a single path is copied without one.
        if (!lines.empty())
            lines += u'\n';
        lines += FullPathOf(index).Std();
    }
    // With nothing selected the clipboard keeps its content.
    if (!lines.empty())
        Platform_ns::PutTextOnClipboard(lines);
}

void CTrevixDlg::OnPaste() {
    std::vector<String_cl> paths;
    for (std::u16string& path : Platform_ns::FilesOnClipboard())
        paths.emplace_back(std::move(path));
    AddFiles(paths);
}

// With the base "/home/me", "/home/me/sub/a.txt" loses its first 8 units and shows as
// "/sub/a.txt"; SplitEntry later skips the leading slash. The full path is stored uncut, so the
// source is still found.
void CTrevixDlg::AddDroppedPath(const String_cl& baseDirectory, const String_cl& path) {
    int length = baseDirectory.GetLength();
    if (length > 0 && StartsWithIgnoringAsciiCase(path, baseDirectory))
        fileList_->AddItem(path.Mid(length), path);
    else
        fileList_->AddItem(path, path);
}

void CTrevixDlg::RememberBaseDirectory(const String_cl& baseDirectory) {
    if (baseDirectory.IsEmpty())
        return;
    // The stored record and the box are updated together, so the box shows the new folder without
    // being reloaded.
    Storage_ns::GetRecentRecordFromFile()->AddRecord(kKeyBaseDirectory, baseDirectory);
    baseDirectoryBox_->InsertTop(baseDirectory);
}

String_cl CTrevixDlg::DisplayTextOf(int index) const {
    return String_cl(fileList_->GetText(index));
}

String_cl CTrevixDlg::FullPathOf(int index) const {
    return fileList_->GetFullPath(index);
}

void CTrevixDlg::OnBnClickedCopy() {
    RunTransfer(FileTransfer::Kind::Copy);
}

void CTrevixDlg::OnBnClickedMove() {
    RunTransfer(FileTransfer::Kind::Move);
}

// Prepares and runs a copy or move. The order matters: the base folder is set before sources are
// looked up, and the output folders are made before files go into them. Entries that fail are
// collected in the transfer and shown in one box at the end, while a raised error skips the
// remaining steps and is reported by RunCommand.
void CTrevixDlg::RunTransfer(FileTransfer::Kind kind) {
    RunCommand([this, kind] {
        String_cl outputDir =
            ChooseFolder(String_cl(u"请设置输出目录："),
                         Storage_ns::GetCustomFromFile()->GetCustom(kKeyOutputDirectory));
        if (outputDir.IsEmpty())
            return;
        // Only after the picker, so a cancelled choice changes nothing. RunCommand turns the
        // controls on again.
        DisableControls();
        // The text is known not to be empty here, so the last index is valid. A folder that
        // already ends in a separator, such as "/", gets no second one.
        if (!IsSeparator(outputDir[outputDir.GetLength() - 1]))
            outputDir += u"\\";
        UseBaseDirectory(String_cl(GetControlText(kBaseDirectoryBox)));
        EntryLists lists;
        GatherEntryLists(lists);
        // Only the folders of the lists are used here; the files come from ListedEntries, which
        // has their full paths.
        MakeFolders(lists.directories, outputDir);
        FileTransfer transfer(kind, outputDir);
        TransferRunner::Run(this, transfer, ListedEntries());
        // Reached only when nothing was raised, so a failed run does not replace the remembered
        // folder.
        Storage_ns::GetCustomFromFile()->SetCustom(kKeyOutputDirectory, outputDir);
        if (!transfer.Failures().empty())
            Platform_ns::ShowMessageBox(Handle(), transfer.FailureSummary().Std(), u"用户错误");
    });
}

void CTrevixDlg::UseBaseDirectory(const String_cl& baseDirectory) {
    if (baseDirectory.IsEmpty())
        return;
    // Makes entries written relative to the base folder (loaded lists) found.
    Platform_ns::FileSystem::SetCurrentDirectory(baseDirectory.Std());
    RememberBaseDirectory(baseDirectory);
}

// Display texts that repeat are merged, and those with a ".." component add nothing.
void CTrevixDlg::GatherEntryLists(EntryLists& lists) const {
    for (int index = 0; index < fileList_->GetCount(); ++index)
        SplitEntry(lists, DisplayTextOf(index));
}

// Unlike the entry lists, this keeps every row in list order, repeated ones included.
std::vector<TransferRunner::Entry> CTrevixDlg::ListedEntries() const {
    std::vector<TransferRunner::Entry> entries;
    for (int index = 0; index < fileList_->GetCount(); ++index)
        entries.push_back({DisplayTextOf(index), FullPathOf(index)});
    return entries;
}

void CTrevixDlg::OnBnClickedMakeBatch() {
    RunCommand([this] {
        String_cl fileName =
            ChooseFileToSave(String_cl(u"bat"), String_cl(u"批处理文件 (*.bat)|*.bat|"),
                             Storage_ns::GetCustomFromFile()->GetCustom(kKeyBatchDirectory));
        if (fileName.IsEmpty())
            return;
        EntryLists lists;
        GatherEntryLists(lists);
        // "Out" is relative, so the copies land below the folder the batch file is run from.
        WriteBatchFile(fileName, String_cl(u"Out"), lists);
        // The folder is remembered only once the file is written.
        Storage_ns::GetCustomFromFile()->SetCustom(kKeyBatchDirectory, FolderOfPath(fileName));
        RememberBaseDirectory(baseDirectoryBox_->GetText());
    });
}

void CTrevixDlg::OnBnClickedOutputPaths() {
    RunCommand([this] {
        std::vector<String_cl> lines;
        for (int index = 0; index < fileList_->GetCount(); ++index)
            lines.push_back(DisplayTextOf(index));
        PathListExport::Instance().Show(lines);
        RememberBaseDirectory(baseDirectoryBox_->GetText());
    });
}

void CTrevixDlg::OnBnClickedLoadPaths() {
    RunCommand([this] {
        String_cl candidate = ModuleFolder() + u"PathInfo.txt";
        String_cl fileToRead = candidate;
        bool pickerUsed = false;
        // A PathInfo.txt beside the program is loaded without asking; the picker opens only when
        // there is no such plain file.
        if (Platform_ns::FileSystem::GetAttributes(candidate.Std()) !=
            Platform_ns::FileAttributes::File) {
            fileToRead =
                ChooseFileToOpen(String_cl(u"路径信息文件 (*.txt)|*.txt|"),
                                 Storage_ns::GetCustomFromFile()->GetCustom(kKeyPathListDirectory));
            pickerUsed = true;
        }
        if (fileToRead.IsEmpty())
            return;
        LoadPathList(fileToRead);
        // The folder of the fixed PathInfo.txt is not stored, so the picker's last folder survives
        // such a load.
        if (pickerUsed)
            Storage_ns::GetCustomFromFile()->SetCustom(kKeyPathListDirectory,
                                                       FolderOfPath(fileToRead));
        RememberBaseDirectory(baseDirectoryBox_->GetText());
    });
}

void CTrevixDlg::LoadPathList(const String_cl& fileName) {
    IO_ns::FileStream_tl<IO_ns::TextIStream_cl> stream;
    stream.GetContainer().OpenRead(fileName);
    // The space is not a delimiter, so "My Files\a.txt" stays one entry.
    stream.SetBlankDelimiters(String_cl(u"\t\r\n"));
    String_cl word;
    // Reads first, then tests: an empty word ends the loop. The word serves as display text and as
    // path, so a relative one is found through the current directory set by UseBaseDirectory.
    while (stream.ReadWord(word), !word.IsEmpty())
        fileList_->AddItem(word, word);
    stream.GetContainer().Close();
}

} // namespace App_ns
