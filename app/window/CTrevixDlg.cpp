#include "app/window/CTrevixDlg.h"

#include "CTL/ComboBox.h"
#include "CTL/FileListBox.h"
#include "IO/FileStream.h"
#include "IO/TextIStream.h"
#include "SystemInfo/DragInfo.h"
#include "app/archive/ArchiveRunner.h"
#include "app/archive/ArchiveWriter.h"
#include "app/gather/ChangedSince.h"
#include "app/gather/GatherRunner.h"
#include "app/gather/GitChanges.h"
#include "app/gather/LastCopyTimes.h"
#include "app/list/BaseFolder.h"
#include "app/list/EntryLists.h"
#include "app/list/EntryNames.h"
#include "app/list/ListKeeper.h"
#include "app/list/Paths.h"
#include "app/list/SavedList.h"
#include "app/list/SettingsKeys.h"
#include "app/scripts/BatchFile.h"
#include "app/scripts/PathListExport.h"
#include "app/scripts/ShellScript.h"
#include "app/transfer/FailureReason.h"
#include "app/transfer/PassedOverList.h"
#include "app/transfer/TransferRunner.h"
#include "app/window/AppInfo.h"
#include "app/window/ChangedSinceDialog.h"
#include "app/window/FolderEntryKinds.h"
#include "app/window/GatherChangesDialog.h"
#include "app/window/ListStatusLine.h"
#include "app/window/Pickers.h"
#include "platform/desktop/DesktopHandler.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/Locations.h"
#include "platform/desktop/ProcessInfo.h"
#include "platform/desktop/TerminationRequest.h"
#include "platform/files/FileSystem.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/OpenWindows.h"
#include "platform/qt/QtText.h"
#include "platform/qt/ShellDrop.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"
#include "res/AppIcon.h"
#include "res/MainDialogTemplate.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <new>
#include <vector>

namespace App_ns {

using namespace Resource_ns;

namespace {

// The second type the save picker of the batch command offers.
constexpr int kShellScriptType = 1;

// Where copies and moves keep the journals of their temporaries.
std::string TemporaryJournalFolder() {
    return Platform_ns::StateFolder() + "/journal";
}

} // namespace

bool StartsWithExactly(const String_cl& path, const String_cl& prefix) {
    return path.View().substr(0, prefix.View().size()) == prefix.View();
}

namespace {

FileTransfer::Origin TransferOrigin(CTL_ns::EntryOrigin origin) {
    return origin == CTL_ns::EntryOrigin::PathList ? FileTransfer::Origin::PathList
                                                   : FileTransfer::Origin::Drop;
}

// How much of path is the base folder's text: the text as typed, or else,
// for a relative one, its absolute form, which is what a path the system
// gives begins with; 0 when the path does not begin with either.
int BaseFolderLength(const String_cl& path, const String_cl& typed, const String_cl& absolute) {
    for (const String_cl* base : {&typed, &absolute})
        if (!base->IsEmpty() && StartsWithExactly(path, *base))
            return base->GetLength();
    return 0;
}

// The dropped paths as entries of the list: shown below the base folder where
// they lie in it (by exact text), whole otherwise.
std::vector<CTL_ns::FileListBox_cl::NewItem> DroppedItems(const String_cl& typedBase,
                                                          const String_cl& absoluteBase,
                                                          Platform_ns::ShellDrop* drop) {
    SystemInfo_ns::DragInfo_cl paths(drop);
    std::vector<CTL_ns::FileListBox_cl::NewItem> items;
    items.reserve(static_cast<size_t>(paths.GetCount()));
    for (auto id = paths.Begin(); !id.IsEmpty(); id.Next()) {
        id.Check();
        const int below = BaseFolderLength(id.Value(), typedBase, absoluteBase);
        // Each path moves on to the list, which keeps it once for both texts.
        items.push_back({std::move(id.Value()), below, CTL_ns::EntryOrigin::Drop});
    }
    return items;
}

std::u16string U16(const std::string& native) {
    return Platform_ns::Utf8ToUtf16(native);
}

// What a Git gathering found but could not add, each with its reason.
PassedOverList NotGathered(const GitChanges& changes) {
    PassedOverList list;
    const std::pair<const std::vector<std::string>*, const char16_t*> groups[] = {
        {&changes.Deleted(), PLOVANE_TR_NOOP("CTrevixDlg", "已删除，未添加")},
        {&changes.Submodules(), PLOVANE_TR_NOOP("CTrevixDlg", "子模块，未添加")},
        {&changes.Missing(), PLOVANE_TR_NOOP("CTrevixDlg", "磁盘上没有，未添加")},
    };
    for (const auto& [paths, reason] : groups) {
        const String_cl reasonText(Platform_ns::Tr("CTrevixDlg", std::u16string_view(reason)));
        for (const std::string& path : *paths)
            list.Add(String_cl(U16(path)), reasonText);
    }
    return list;
}

// Why a Git gathering added nothing.
std::u16string GitProblemText(const GitChanges& changes, const String_cl& folder) {
    switch (changes.What()) {
    case GitChanges::Problem::NoRepository:
        return Platform_ns::FillIn(
            Platform_ns::Tr("CTrevixDlg", "“%1”不在任何 Git 仓库中，未添加任何文件。"),
            {folder.Std()});
    case GitChanges::Problem::Bare:
        return Platform_ns::FillIn(
            Platform_ns::Tr("CTrevixDlg", "“%1”是没有工作目录的裸仓库，未添加任何文件。"),
            {folder.Std()});
    case GitChanges::Problem::NotACommit:
        return Platform_ns::FillIn(
            Platform_ns::Tr("CTrevixDlg", "“%1”不是一个提交，未添加任何文件。"),
            {U16(changes.Detail())});
    case GitChanges::Problem::Failed:
    case GitChanges::Problem::None:
        break;
    }
    return Platform_ns::FillIn(Platform_ns::Tr("CTrevixDlg", "未能读取 Git 仓库“%1”：%2"),
                               {folder.Std(), U16(changes.Detail())});
}

timespec WallClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

} // namespace

CTrevixDlg::CTrevixDlg(PathListExport& exports, QWidget* parent)
    : Platform_ns::Dialog(MainDialogTemplate(), parent), exports_(exports), icon_(AppIcon()) {
    // Deliberately not checked: a settings file that cannot be read leaves the
    // store working in memory, trying the file again with every change. The
    // dialog works as on a first run; there is nothing the user must act on.
    Storage_ns::InitFileStorage(String_cl(kProductName));
}

CTrevixDlg::~CTrevixDlg() {
    // The last change is written while the list is still there to be read.
    keeper_.reset();
    RememberWindowSize();
    Storage_ns::CloseFileStorage();
}

QWidget* CTrevixDlg::BindControl(const Platform_ns::ControlTemplate& control) {
    if (control.id == kFileList)
        return fileList_ = new CTL_ns::FileListBox_cl(this);
    if (control.id == kBaseDirectoryBox)
        return baseDirectoryBox_ = new CTL_ns::ComboBox_cl(this);
    if (control.id == kListStatus)
        return statusLine_ = new ListStatusLine(this);
    return nullptr;
}

void CTrevixDlg::OnInitDialog() {
    setWindowIcon(icon_);
    setWindowTitle(QString::fromUtf16(kProductName) + u' ' + QString::fromUtf16(kVersion));
    RestoreRecentBaseDirectories();
    DeclareSettings();
    RestoreChoices();
    RestoreWindowSize();
    CreateListMenu();
    WatchTerminationRequests();
    WatchEntryStates();
    KeepList();
    EnableControls();
}

void CTrevixDlg::KeepList() {
    keeper_ =
        std::make_unique<ListKeeper>(Platform_ns::StateFolder(), Platform_ns::DesktopSessionKey(),
                                     [this] { return ListAsSaved(); });
    connect(fileList_, &Platform_ns::ListBoxControl::EntriesChanged, this, [this] {
        keeper_->NoteChanged();
        // What the last command did holds for the list it did it with.
        statusLine_->ClearEnding();
        UpdateStatusLine();
    });
    // The base folder is part of what is kept.
    connect(baseDirectoryBox_, &QComboBox::currentTextChanged, keeper_.get(),
            &ListKeeper::NoteChanged);
    connect(keeper_.get(), &ListKeeper::OfferChanged, this, [this] {
        statusLine_->ShowOffer(keeper_->OfferedCount());
        // The offer cannot be cut short: the window keeps room for it.
        UpdateMinimumSize();
    });
    connect(keeper_.get(), &ListKeeper::SaveFailureChanged, this,
            [this] { statusLine_->ShowSaveFailure(keeper_->SaveFailure()); });
    connect(statusLine_, &ListStatusLine::RestoreRequested, this, &CTrevixDlg::OnRestoreList);
    connect(statusLine_, &ListStatusLine::OpenRequested, this, [](const std::u16string& folder) {
        // Without a handler the desktop has nothing to show; the line stays.
        (void)Platform_ns::OpenFolder(Platform_ns::Utf16ToUtf8(folder));
    });
    UpdateStatusLine();
    keeper_->Start();
}

void CTrevixDlg::UpdateStatusLine() {
    const CTL_ns::FileListBox_cl::Summary summary = fileList_->Summarize();
    statusLine_->ShowSummary(summary.count, summary.bytes, summary.missing);
}

void CTrevixDlg::WatchEntryStates() {
    fileList_->SetPathResolver([this] {
        // The base folder as it is when the check is asked for.
        String_cl base = BaseFolderNow();
        NoteLookBase(base);
        return [base](std::u16string_view path, CTL_ns::EntryOrigin origin) {
            return Platform_ns::Utf16ToUtf8(
                FileTransfer::FileOf({String_cl(), String_cl(path), TransferOrigin(origin)}, base)
                    .Std());
        };
    });
    fileList_->SetStatesReported([this] { UpdateStatusLine(); });
}

void CTrevixDlg::changeEvent(QEvent* event) {
    Platform_ns::Dialog::changeEvent(event);
    // What the user did elsewhere (deleting, renaming, unplugging a stick)
    // shows when the window is back in front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && fileList_ != nullptr &&
        fileList_->GetCount() > 0) {
        // Every entry is looked at again, through the base folder of now.
        lookBase_.reset();
        lookBasesDiffer_ = false;
        fileList_->RecheckAll();
    }
}

void CTrevixDlg::NoteLookBase(const String_cl& base) {
    if (!lookBase_)
        lookBase_ = base;
    else if (*lookBase_ != base)
        lookBasesDiffer_ = true;
}

bool CTrevixDlg::LoadedLooksHold(const String_cl& base) const {
    return !lookBasesDiffer_ && (!lookBase_ || *lookBase_ == base);
}

SavedListBytes CTrevixDlg::ListAsSaved() const {
    // The entries are shared, not copied, and their bytes made on the keeper's
    // thread a piece at a time: a save of a long list costs little memory and
    // little of the window's time.
    return [entries = fileList_->ShareEntries(),
            base = baseDirectoryBox_->GetText().Std()](const Platform_ns::PutBytes& put) {
        std::string piece;
        AppendSavedListHead(piece, entries.Size(), base);
        bool taken = true;
        entries.ForEach([&](const CTL_ns::FileListBox_cl::EntryView& entry) {
            if (!taken)
                return;
            AppendSavedEntry(piece, entry.fullPath, entry.displayFrom, entry.display,
                             entry.origin == CTL_ns::EntryOrigin::PathList
                                 ? SavedEntry::Origin::PathList
                                 : SavedEntry::Origin::Drop);
            taken = PutWhenFull(piece, put);
        });
        AppendSavedListEnd(piece);
        return taken && put(piece);
    };
}

void CTrevixDlg::OnRestoreList() {
    // Not while a command runs: the list is its to read.
    if (!IsCloseCommandEnabled())
        return;
    RunCommand([this] {
        // Each entry goes into the list's own entry as it is read: a list of
        // a million is held once, not as bytes, then read, then listed.
        std::u16string baseFolder;
        CTL_ns::FileListBox_cl::NewEntries entries;
        SavedListSink sink{
            [&](std::size_t count, std::u16string base) {
                baseFolder = std::move(base);
                entries.Reserve(count);
            },
            [&entries](SavedEntry& entry) {
                const CTL_ns::EntryOrigin origin = entry.origin == SavedEntry::Origin::PathList
                                                       ? CTL_ns::EntryOrigin::PathList
                                                       : CTL_ns::EntryOrigin::Drop;
                if (entry.displayFrom < 0)
                    entries.Add(String_cl(std::move(entry.fullPath)), entry.display, origin);
                else
                    entries.Add(String_cl(std::move(entry.fullPath)), entry.displayFrom, origin);
            }};
        if (!keeper_->TakeOffered(sink))
            return;
        if (baseDirectoryBox_->GetText().IsEmpty() && !baseFolder.empty())
            baseDirectoryBox_->SetWindowText(baseFolder);
        fileList_->AddEntries(std::move(entries));
    });
}

void CTrevixDlg::AddStartFiles(const std::vector<String_cl>& paths) {
    std::vector<String_cl> existing;
    std::u16string missing;
    for (const String_cl& path : paths) {
        if (Platform_ns::FileSystem::GetAttributes(path.Std()) !=
            Platform_ns::FileAttributes::Missing) {
            existing.push_back(path);
            continue;
        }
        missing += u"\r\n";
        missing += path.Std();
    }
    AddFiles(existing);
    if (missing.empty())
        return;
    // After the window shows, and after the start that handed the paths over
    // has had its answer.
    Post([this, missing] {
        Platform_ns::ShowMessageBox(
            Handle(), Platform_ns::Tr("CTrevixDlg", "以下路径不存在，未加入列表：") + missing,
            Platform_ns::ApplicationName());
    });
}

void CTrevixDlg::WatchTerminationRequests() {
    int wake = Platform_ns::TerminationRequest::WakeDescriptor();
    if (wake < 0)
        return;
    auto* notifier = new QSocketNotifier(wake, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
        notifier->setEnabled(false);
        // A box or picker left open would keep the program waiting, and a
        // copy or an archive stops as at "取消".
        Platform_ns::CloseWindowsOver(this);
        // A command in progress stops by itself and ends the dialog after it.
        if (!inCommand_)
            reject();
    });
}

void CTrevixDlg::RestoreWindowSize() {
    QStringList sides =
        Platform_ns::ToQString(Storage_ns::GetCustomFromFile()->GetCustom(kKeyWindowSize).Std())
            .split(u'x');
    if (sides.size() == 2)
        RestoreSize(QSize(sides[0].toInt(), sides[1].toInt()));
    startSize_ = size();
}

void CTrevixDlg::RememberWindowSize() {
    // Only a size the user chose is stored: a run that leaves the window as it
    // began writes nothing.
    QSize now = NormalSize();
    if (!startSize_.isValid() || now == startSize_)
        return;
    QString text = QString::number(now.width()) + u'x' + QString::number(now.height());
    Storage_ns::GetCustomFromFile()->SetCustom(kKeyWindowSize, String_cl(Platform_ns::ToU16(text)));
}

void CTrevixDlg::CreateListMenu() {
    listMenu_ = new QMenu(this);
    AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "添加文件…"), &CTrevixDlg::OnAddFiles);
    AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "添加文件夹…"), &CTrevixDlg::OnAddFolder);
    // Beside the other ways of filling the list.
    gitChangesAction_ = AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "添加 Git 改动…"),
                                      &CTrevixDlg::OnAddGitChanges);
    gitChangesAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    changedFilesAction_ = AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "添加有改动的文件…"),
                                        &CTrevixDlg::OnAddChangedFiles);
    deleteAction_ =
        AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "从列表中删除"), &CTrevixDlg::OnDeleteSelected);
    deleteAction_->setShortcut(QKeySequence::Delete);
    listMenu_->addSeparator();
    openFolderAction_ = AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "打开所在文件夹"),
                                      &CTrevixDlg::OnOpenContainingFolder);
    copyPathsAction_ =
        AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "复制路径"), &CTrevixDlg::OnCopyPaths);
    AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "粘贴"), &CTrevixDlg::OnPaste)
        ->setShortcut(QKeySequence::Paste);
    listMenu_->addSeparator();
    saveArchiveAction_ =
        AddListAction(PLOVANE_TR_NOOP("CTrevixDlg", "保存为压缩包…"), &CTrevixDlg::OnSaveArchive);
    saveArchiveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Off only while the menu shows without a selection: the keys stay live.
    connect(listMenu_, &QMenu::aboutToHide, this, [this] {
        for (QAction* action : {deleteAction_, openFolderAction_, copyPathsAction_})
            action->setEnabled(true);
    });
    fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fileList_, &QWidget::customContextMenuRequested, this, &CTrevixDlg::ShowListMenu);
}

QAction* CTrevixDlg::AddListAction(const char16_t* caption, void (CTrevixDlg::*command)()) {
    QAction* action = listMenu_->addAction(
        QString::fromStdU16String(Platform_ns::Tr("CTrevixDlg", std::u16string_view(caption))));
    // The keys work while the list has the focus; in the base-folder box Ctrl+V
    // and Delete keep editing its text.
    action->setShortcutContext(Qt::WidgetShortcut);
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
    custom->AddCustom(kKeyArchiveDirectory, String_cl());
    custom->AddCustom(kKeyLastCopyTimes, String_cl());
    custom->AddCustom(kKeyOnlyChanged, String_cl(u"0"));
    custom->AddCustom(kKeyVerifyAfterCopy, String_cl(u"0"));
}

void CTrevixDlg::RestoreChoices() {
    Storage_ns::Custom_cl* custom = Storage_ns::GetCustomFromFile();
    SetControlChecked(kOnlyChangedBox, custom->GetCustom(kKeyOnlyChanged) == String_cl(u"1"));
    SetControlChecked(kVerifyBox, custom->GetCustom(kKeyVerifyAfterCopy) == String_cl(u"1"));
}

void CTrevixDlg::StoreChoice(const String_cl& key, int box) {
    StoreSetting(key, String_cl(IsControlChecked(box) ? u"1" : u"0"));
}

FileTransfer::Choices CTrevixDlg::ChosenForTransfer() const {
    FileTransfer::Choices choices;
    choices.onlyChanged = IsControlChecked(kOnlyChangedBox);
    choices.verify = IsControlChecked(kVerifyBox);
    return choices;
}

void CTrevixDlg::DisableControls() {
    for (int id : {kBaseDirectoryBox, kBrowseBaseButton, kFileList, kOutputPathsButton,
                   kClearButton, kCopyButton, kMoveButton, kLoadPathsButton, kMakeBatchButton,
                   kVersionButton, kCloseButton, kListStatus, kOnlyChangedBox, kVerifyBox})
        EnableControl(id, false);
    for (QAction* action : {saveArchiveAction_, gitChangesAction_, changedFilesAction_})
        if (action != nullptr)
            action->setEnabled(false);
    SetCloseCommandEnabled(false);
}

void CTrevixDlg::EnableControls() {
    for (int id : {kBaseDirectoryBox, kBrowseBaseButton, kFileList, kListStatus, kOnlyChangedBox,
                   kVerifyBox})
        EnableControl(id, true);
    for (int id : {kOutputPathsButton, kClearButton, kCopyButton, kMoveButton})
        EnableControl(id, fileList_->GetCount() > 0);
    EnableControl(kLoadPathsButton, true);
    EnableControl(kMakeBatchButton, fileList_->GetCount() > 0);
    if (saveArchiveAction_ != nullptr)
        saveArchiveAction_->setEnabled(fileList_->GetCount() > 0);
    for (QAction* action : {gitChangesAction_, changedFilesAction_})
        if (action != nullptr)
            action->setEnabled(true);
    EnableControl(kVersionButton, true);
    EnableControl(kCloseButton, true);
    SetCloseCommandEnabled(true);
}

bool CTrevixDlg::AcceptsDrops() const {
    return IsCloseCommandEnabled();
}

void CTrevixDlg::RunCommand(const std::function<void()>& work) {
    bool outer = !inCommand_;
    inCommand_ = true;
    try {
        work();
    } catch (const Base_ns::Error_cl& error) {
        error.Report(Handle());
    } catch (const std::bad_alloc&) {
        MakeError(1, __LINE__, String_cl()).Report(Handle());
    } catch (const std::exception& exception) {
        MakeError(2, __LINE__, String_cl(Platform_ns::Utf8ToUtf16(exception.what())))
            .Report(Handle());
    } catch (...) {
        MakeError(3, __LINE__, String_cl()).Report(Handle());
    }
    EnableControls();
    if (!outer)
        return;
    inCommand_ = false;
    if (Platform_ns::TerminationRequest::Requested()) {
        reject();
        return;
    }
    if (!waitingFiles_.empty())
        Post([this] { AddWaitingFiles(); });
}

Base_ns::SysError_cl CTrevixDlg::MakeError(int code, int line, const String_cl& remark) {
    static const Base_ns::ErrorItem_cl table[] = {
        {1, String_cl(u"内存不足，命令未能完成。")},
        {2, String_cl(u"命令因意外的异常而中止。")},
        {3, String_cl(u"命令因未知的异常而中止。")},
    };
    return Base_ns::SysError_cl(line, String_cl(u"" __FILE__), String_cl(u"CTrevixDlg"), code,
                                table, static_cast<int>(std::size(table)), remark);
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
    case kOnlyChangedBox:
        return StoreChoice(kKeyOnlyChanged, kOnlyChangedBox);
    case kVerifyBox:
        return StoreChoice(kKeyVerifyAfterCopy, kVerifyBox);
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
    text += u"\r\n\r\n";
    text += String_cl(Platform_ns::FillIn(Platform_ns::Tr("CTrevixDlg", "%1制作"), {kMakerName}));
    // No line for a web page the project does not have.
    if (std::u16string_view(kMakerWebAddress).empty())
        return Platform_ns::ShowMessageBox(Handle(), text.Std(), Platform_ns::ApplicationName());
    text += u"\r\n\r\n";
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
    RunCommand([this] {
        // The list emptied by mistake can be brought back once more.
        keeper_->KeepForOffer(ListAsSaved(), static_cast<std::size_t>(fileList_->GetCount()));
        fileList_->Clear();
    });
}

void CTrevixDlg::OnBnClickedBrowseBase() {
    String_cl chosen =
        ChooseFolder(String_cl(Platform_ns::Tr("CTrevixDlg", "请设置基础目录：")), BaseFolderNow());
    if (!chosen.IsEmpty())
        baseDirectoryBox_->SetWindowText(chosen.Std());
}

void CTrevixDlg::OnDropFiles(Platform_ns::ShellDrop* drop) {
    RunCommand([this, drop] {
        fileList_->AddItems(DroppedItems(baseDirectoryBox_->GetText(), BaseFolderNow(), drop));
    });
}

void CTrevixDlg::AddFiles(const std::vector<String_cl>& paths) {
    if (paths.empty())
        return;
    if (!AcceptsDrops()) {
        waitingFiles_.insert(waitingFiles_.end(), paths.begin(), paths.end());
        return;
    }
    std::vector<std::u16string> dropped;
    dropped.reserve(paths.size());
    for (const String_cl& path : paths)
        dropped.push_back(path.Std());
    Platform_ns::ShellDrop drop(std::move(dropped));
    OnDropFiles(&drop);
}

void CTrevixDlg::AddWaitingFiles() {
    if (waitingFiles_.empty() || !AcceptsDrops())
        return;
    std::vector<String_cl> paths = std::move(waitingFiles_);
    waitingFiles_.clear();
    AddFiles(paths);
}

void CTrevixDlg::OnAddFiles() {
    AddFiles(ChooseFilesToOpen(BaseFolderNow()));
}

void CTrevixDlg::OnAddFolder() {
    String_cl folder =
        ChooseFolder(String_cl(Platform_ns::Tr("CTrevixDlg", "添加文件夹")), BaseFolderNow());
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

String_cl CTrevixDlg::ContainingFolderOf(int index) const {
    const std::u16string path = FileOf(index).Std();
    const std::size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return String_cl();
    return String_cl(path.substr(0, slash == 0 ? 1 : slash));
}

void CTrevixDlg::OnCopyPaths() {
    std::u16string lines;
    for (int index : fileList_->SelectedIndexes()) {
        if (!lines.empty())
            lines += u'\n';
        // A loaded entry without a base folder names no file: its own text.
        const String_cl file = FileOf(index);
        lines += (file.IsEmpty() ? FullPathOf(index) : file).Std();
    }
    if (!lines.empty())
        Platform_ns::PutTextOnClipboard(lines);
}

void CTrevixDlg::OnPaste() {
    std::vector<String_cl> paths;
    for (std::u16string& path : Platform_ns::FilesOnClipboard())
        paths.emplace_back(std::move(path));
    AddFiles(paths);
}

void CTrevixDlg::OnSaveArchive() {
    // The key reaches here even while the list is empty or busy.
    if (!saveArchiveAction_->isEnabled())
        return;
    RunCommand([this] {
        int chosenType = 0;
        String_cl fileName = ChooseFileToSave(
            String_cl(u"zip"),
            String_cl(Platform_ns::Tr("CTrevixDlg",
                                      "ZIP 压缩包 (*.zip)|*.zip|tar.gz 压缩包 (*.tar.gz)|*.tar.gz|"
                                      "tar.xz 压缩包 (*.tar.xz)|*.tar.xz|"
                                      "tar.zst 压缩包 (*.tar.zst)|*.tar.zst|")),
            Storage_ns::GetCustomFromFile()->GetCustom(kKeyArchiveDirectory), &chosenType);
        if (fileName.IsEmpty())
            return;
        // The name's ending decides the type; the type chosen counts only for
        // a name without a known ending, which then gets the type's.
        ArchiveWriter::Type type = ArchiveWriter::TypeOfName(
            fileName.View(), ArchiveWriter::TypeOfFilterIndex(chosenType));
        fileName = ArchiveWriter::WithEnding(fileName, type);
        DisableControls();
        std::vector<FileTransfer::Entry> entries = ListedEntries();
        ArchiveWriter writer(type, BaseFolderNow());
        writer.SetJournalFolder(TemporaryJournalFolder());
        std::string target = Platform_ns::FileSystem::ToNativePath(fileName.Std());
        // A target the archive would swallow is refused before anything is
        // written; the writer finds it on its own thread, since it looks at
        // every entry on the disk, and a refused folder is not remembered.
        bool written = ArchiveRunner::Run(this, writer, target, entries, transferSeam_);
        if (writer.Refused())
            return ShowArchiveFailure(fileName, writer.ErrorText());
        StoreSetting(kKeyArchiveDirectory, FolderOfPath(fileName));
        RememberBaseDirectory(baseDirectoryBox_->GetText());
        if (written) {
            ShowEnding(CommandEnding(
                CommandEnding::Command::Archive, static_cast<std::size_t>(writer.FilesDone()),
                writer.BytesDone(), fileName.Std(), writer.PassedOver(), false));
        } else if (writer.Cancelled()) {
            // Nothing was written: no archive is left behind to open.
            if (!Platform_ns::TerminationRequest::Requested())
                statusLine_->ShowEnding(
                    Platform_ns::Tr("CTrevixDlg", "已取消保存压缩包，未写入任何文件"), {});
        } else {
            ShowArchiveFailure(fileName, writer.ErrorText());
        }
    });
}

void CTrevixDlg::ShowArchiveFailure(const String_cl& fileName, const String_cl& reason) {
    Platform_ns::ShowReport(
        Handle(), {Platform_ns::Tr("CTrevixDlg", "未能保存压缩包"),
                   Platform_ns::FillIn(Platform_ns::Tr("CTrevixDlg", "未能写入压缩包“%1”：%2"),
                                       {fileName.Std(), reason.Std()}),
                   {}});
}

void CTrevixDlg::OnAddGitChanges() {
    // The key reaches here even while a command runs.
    if (!gitChangesAction_->isEnabled())
        return;
    GatherChangesDialog ask(this, BaseFolderNow());
    if (!ask.Ask())
        return;
    AddGitChanges(ask.Folder(), ask.What() == GatherChangesDialog::Choice::Since, ask.Reference());
}

void CTrevixDlg::AddGitChanges(const String_cl& folder, bool since, const std::string& reference) {
    RunCommand([&] {
        DisableControls();
        const std::string native = Platform_ns::FileSystem::ToNativePath(
            AbsoluteBaseFolder(folder, Platform_ns::FileSystem::GetCurrentDirectory()).Std());
        GitChanges changes;
        std::atomic<bool> stop{false};
        const bool finished = GatherRunner::Run(
            this, QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "添加 Git 改动")),
            QString::fromStdU16String(folder.Std()),
            [&] {
                changes =
                    since ? GitChanges::Since(native, reference) : GitChanges::Uncommitted(native);
            },
            nullptr, stop, transferSeam_);
        if (!finished)
            return;
        if (changes.What() != GitChanges::Problem::None) {
            Platform_ns::ShowMessageBox(Handle(), GitProblemText(changes, folder),
                                        Platform_ns::Tr("Error", "用户错误"));
            return;
        }
        // Entries then show their paths inside the repository.
        if (baseDirectoryBox_->GetText().IsEmpty())
            baseDirectoryBox_->SetWindowText(U16(changes.TopFolder()) + u'/');
        AddGatheredPaths(changes.Files());
        const PassedOverList notGathered = NotGathered(changes);
        const auto notGatheredCount = static_cast<std::int64_t>(notGathered.Entries().size());
        if (!notGathered.IsEmpty())
            Platform_ns::ShowMessageBox(
                Handle(),
                notGathered
                    .Summary(Platform_ns::TrN("CTrevixDlg", "有 %1 个改动未加入列表：", nullptr,
                                              notGatheredCount))
                    .Std(),
                Platform_ns::Tr("Error", "用户错误"));
    });
}

void CTrevixDlg::OnAddChangedFiles() {
    if (!changedFilesAction_->isEnabled())
        return;
    const String_cl base = BaseFolderNow();
    ChangedSinceDialog ask(this, base, LastCopyTimes::Of(base));
    if (!ask.Ask())
        return;
    AddChangedFiles(ask.Folder(), ask.Since());
}

void CTrevixDlg::AddChangedFiles(const String_cl& folder, timespec since) {
    RunCommand([&] {
        DisableControls();
        const std::string native = Platform_ns::FileSystem::ToNativePath(
            AbsoluteBaseFolder(folder, Platform_ns::FileSystem::GetCurrentDirectory()).Std());
        std::atomic<bool> stop{false};
        ChangedSince walk(native, since, stop);
        int error = 0;
        const bool finished = GatherRunner::Run(
            this, QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "添加有改动的文件")),
            QString::fromStdU16String(folder.Std()), [&] { error = walk.Walk(); },
            [&walk] { return walk.Examined(); }, stop, transferSeam_);
        if (!finished)
            return;
        if (error != 0) {
            Platform_ns::ShowMessageBox(
                Handle(),
                Platform_ns::FillIn(
                    Platform_ns::Tr("CTrevixDlg", "未能打开文件夹“%1”：%2"),
                    {folder.Std(),
                     FailureReason(error, Platform_ns::FileSide::Source).Text().Std()}),
                Platform_ns::Tr("Error", "用户错误"));
            return;
        }
        AddGatheredPaths(walk.Files());
        if (walk.Unreadable() > 0) {
            const std::u16string count =
                Platform_ns::Utf8ToUtf16(std::to_string(walk.Unreadable()));
            Platform_ns::ShowMessageBox(
                Handle(),
                Platform_ns::FillIn(
                    Platform_ns::TrN("CTrevixDlg", "有 %1 个文件夹无法读取，其中的文件未加入列表。",
                                     nullptr, walk.Unreadable()),
                    {count}),
                Platform_ns::Tr("Error", "用户错误"));
        }
    });
}

void CTrevixDlg::AddGatheredPaths(const std::vector<std::string>& paths) {
    std::vector<std::u16string> dropped;
    dropped.reserve(paths.size());
    for (const std::string& path : paths)
        dropped.push_back(U16(path));
    Platform_ns::ShellDrop drop(std::move(dropped));
    fileList_->AddItems(DroppedItems(baseDirectoryBox_->GetText(), BaseFolderNow(), &drop));
}

void CTrevixDlg::StoreSetting(const String_cl& key, const String_cl& value) {
    // Deliberately not checked: a value the file cannot take stays in the
    // store's memory for this run and is written with the next change that
    // succeeds. The command itself has succeeded; a box about a remembered
    // folder would only interrupt the user.
    Storage_ns::GetCustomFromFile()->SetCustom(key, value);
}

void CTrevixDlg::RememberBaseDirectory(const String_cl& baseDirectory) {
    if (baseDirectory.IsEmpty())
        return;
    // Not checked, for the reason StoreSetting gives.
    Storage_ns::GetRecentRecordFromFile()->AddRecord(kKeyBaseDirectory, baseDirectory);
    baseDirectoryBox_->InsertTop(baseDirectory);
}

String_cl CTrevixDlg::BaseFolderNow() const {
    return AbsoluteBaseFolder(baseDirectoryBox_->GetText(),
                              Platform_ns::FileSystem::GetCurrentDirectory());
}

String_cl CTrevixDlg::DisplayTextOf(int index) const {
    return String_cl(fileList_->GetText(index));
}

String_cl CTrevixDlg::FullPathOf(int index) const {
    return fileList_->GetFullPath(index);
}

FileTransfer::Entry CTrevixDlg::EntryAt(int index) const {
    return {DisplayTextOf(index), FullPathOf(index), TransferOrigin(fileList_->GetOrigin(index))};
}

String_cl CTrevixDlg::FileOf(int index) const {
    return FileTransfer::FileOf(EntryAt(index), BaseFolderNow());
}

void CTrevixDlg::OnBnClickedCopy() {
    RunTransfer(FileTransfer::Kind::Copy);
}

void CTrevixDlg::OnBnClickedMove() {
    RunTransfer(FileTransfer::Kind::Move);
}

void CTrevixDlg::RunTransfer(FileTransfer::Kind kind) {
    RunCommand([this, kind] {
        String_cl outputDir =
            ChooseFolder(String_cl(Platform_ns::Tr("CTrevixDlg", "请设置输出目录：")),
                         Storage_ns::GetCustomFromFile()->GetCustom(kKeyOutputDirectory));
        if (outputDir.IsEmpty())
            return;
        DisableControls();
        // Files changed while the transfer runs count as changed after it.
        const timespec started = WallClockNow();
        std::vector<FileTransfer::Entry> entries = ListedEntries();
        const String_cl base = BaseFolderNow();
        // What the list's looks found decides how many workers start; an
        // entry not looked at yet may be a folder.
        const bool mayHoldAFolder =
            FolderEntryKinds(*fileList_, base, LoadedLooksHold(base)).MayHoldAFolder();
        // The transfer gets the folder as picked; the stored setting keeps its
        // form with a final backslash.
        FileTransfer transfer(kind, base, outputDir, TemporaryJournalFolder());
        transfer.SetChoices(ChosenForTransfer());
        transfer.BuildNewFoldersAside();
        transfer.Prepare(entries);
        RememberBaseDirectory(baseDirectoryBox_->GetText());
        const TransferRunner::Result result =
            TransferRunner::Run(this, transfer, entries, transferSeam_, mayHoldAFolder);
        if (result.error) {
            // The files that failed before the error are named first; the
            // error itself is then reported by the command's frame, and the
            // output folder of a run that broke off is not remembered.
            if (!transfer.Failures().empty())
                ShowTransferEnding(transfer, result, outputDir);
            std::rethrow_exception(result.error);
        }
        transfer.NoteCancelled(entries, result.handled);
        const String_cl pickedDir = outputDir;
        if (!IsSeparator(outputDir[outputDir.GetLength() - 1]))
            outputDir += u"\\";
        StoreSetting(kKeyOutputDirectory, outputDir);
        if (transfer.Failures().empty() && result.handled == entries.size())
            LastCopyTimes::Record(BaseFolderNow(), started);
        ShowTransferEnding(transfer, result, pickedDir);
    });
}

void CTrevixDlg::ShowTransferEnding(const FileTransfer& transfer,
                                    const TransferRunner::Result& result,
                                    const String_cl& outputDir) {
    const bool copy = transfer.GetKind() == FileTransfer::Kind::Copy;
    // Files found up to date count apart from those copied.
    const std::optional<std::size_t> upToDate = transfer.UpToDate();
    CommandEnding ending(copy ? CommandEnding::Command::Copy : CommandEnding::Command::Move,
                         transfer.Arrived() - upToDate.value_or(0),
                         copy ? result.bytesDone : std::int64_t{-1}, outputDir.Std(),
                         transfer.NotDone(), transfer.WasCancelled());
    if (upToDate)
        ending.SetUpToDate(*upToDate);
    ShowEnding(ending);
}

void CTrevixDlg::ShowEnding(const CommandEnding& ending) {
    if (Platform_ns::TerminationRequest::Requested())
        return;
    if (ending.NeedsReport())
        Platform_ns::ShowReport(Handle(), ending.MakeReport());
    else
        statusLine_->ShowEnding(ending.SuccessLine(), ending.FolderToOpen());
}

std::vector<FileTransfer::Entry> CTrevixDlg::ListedEntries() const {
    std::vector<FileTransfer::Entry> entries;
    entries.reserve(static_cast<size_t>(fileList_->GetCount()));
    for (int index = 0; index < fileList_->GetCount(); ++index)
        entries.push_back(EntryAt(index));
    return entries;
}

void CTrevixDlg::OnBnClickedMakeBatch() {
    RunCommand([this] {
        int type = 0;
        String_cl fileName =
            ChooseFileToSave(String_cl(u"bat"),
                             String_cl(Platform_ns::Tr(
                                 "CTrevixDlg", "批处理文件 (*.bat)|*.bat|Shell 脚本 (*.sh)|*.sh|")),
                             Storage_ns::GetCustomFromFile()->GetCustom(kKeyBatchDirectory), &type);
        if (fileName.IsEmpty())
            return;
        bool shell = type == kShellScriptType || fileName.View().ends_with(u".sh");
        const String_cl base = BaseFolderNow();
        FolderEntryKinds kinds(*fileList_, base, LoadedLooksHold(base));
        if (kinds.NotKnownCount() > 0) {
            DisableControls();
            const QString title = QString::fromStdU16String(
                shell ? Platform_ns::Tr("ProgressWindow", "生成 Shell 脚本")
                      : Platform_ns::Tr("ProgressWindow", "生成批处理文件"));
            // Cancelled: nothing is written, as when the picker is.
            if (!kinds.LookAtTheRest(this, title, transferSeam_))
                return;
        }
        EntryLists lists(shell ? PathForm::Posix : PathForm::Windows);
        PassedOverList passedOver;
        GatherScriptEntries(lists, passedOver, kinds);
        if (shell)
            WriteShellScript(fileName, String_cl(u"Out"), lists, base, passedOver);
        else
            WriteBatchFile(fileName, String_cl(u"Out"), lists, passedOver);
        StoreSetting(kKeyBatchDirectory, FolderOfPath(fileName));
        RememberBaseDirectory(baseDirectoryBox_->GetText());
        const std::size_t listed = static_cast<std::size_t>(fileList_->GetCount());
        const std::size_t left = passedOver.Entries().size();
        ShowEnding(CommandEnding(
            shell ? CommandEnding::Command::ShellScript : CommandEnding::Command::BatchFile,
            listed > left ? listed - left : 0, -1, fileName.Std(), std::move(passedOver), false));
    });
}

void CTrevixDlg::GatherScriptEntries(EntryLists& lists, PassedOverList& passedOver,
                                     const FolderEntryKinds& kinds) const {
    const bool windows = lists.Form() == PathForm::Windows;
    lists.Reserve(static_cast<std::size_t>(fileList_->GetCount()));
    // One walk in list order; a look-up by index would search the list's
    // blocks for every entry.
    size_t index = 0;
    fileList_->ForEachEntry([&](std::u16string_view display, CTL_ns::EntryOrigin origin) {
        const bool folder = kinds.IsFolder(index);
        ++index;
        // A name the system gave keeps its backslashes, where the script's
        // reader lets it: on Windows each one separates, so such a name is
        // left out of the batch file rather than written as another path.
        const bool dropped = origin == CTL_ns::EntryOrigin::Drop;
        const bool backslashSeparates = windows || !dropped;
        if (HasTwoDotComponent(display, backslashSeparates))
            passedOver.Add(String_cl(display), ReasonTwoDots());
        else if (dropped && display.ends_with(u'\\'))
            passedOver.Add(String_cl(display), ReasonTrailingBackslash());
        else if (dropped && windows && display.find(u'\\') != std::u16string_view::npos)
            passedOver.Add(String_cl(display), ReasonBackslashInName());
        else if (folder)
            SplitFolderEntry(lists, display, backslashSeparates);
        else
            SplitEntry(lists, display, backslashSeparates);
    });
}

void CTrevixDlg::OnBnClickedOutputPaths() {
    RunCommand([this] {
        std::vector<String_cl> lines;
        lines.reserve(static_cast<size_t>(fileList_->GetCount()));
        for (int index = 0; index < fileList_->GetCount(); ++index)
            lines.push_back(DisplayTextOf(index));
        exports_.Show(lines);
        RememberBaseDirectory(baseDirectoryBox_->GetText());
    });
}

void CTrevixDlg::OnBnClickedLoadPaths() {
    RunCommand([this] {
        String_cl candidate = ModuleFolder() + u"PathInfo.txt";
        String_cl fileToRead = candidate;
        bool pickerUsed = false;
        if (Platform_ns::FileSystem::GetAttributes(candidate.Std()) !=
            Platform_ns::FileAttributes::File) {
            fileToRead = ChooseFileToOpen(
                String_cl(Platform_ns::Tr("CTrevixDlg", "路径信息文件 (*.txt)|*.txt|")),
                Storage_ns::GetCustomFromFile()->GetCustom(kKeyPathListDirectory));
            pickerUsed = true;
        }
        if (fileToRead.IsEmpty())
            return;
        LoadPathList(fileToRead);
        if (pickerUsed)
            StoreSetting(kKeyPathListDirectory, FolderOfPath(fileToRead));
        RememberBaseDirectory(baseDirectoryBox_->GetText());
    });
}

void CTrevixDlg::LoadPathList(const String_cl& fileName) {
    IO_ns::FileStream_tl<IO_ns::TextIStream_cl> stream;
    stream.GetContainer().OpenRead(fileName);
    stream.SetBlankDelimiters(String_cl(u"\t\r\n"));
    // The words are listed together, which sorts them once rather than one
    // at a time; the words read before a fault are listed as well.
    std::vector<CTL_ns::FileListBox_cl::NewItem> items;
    try {
        String_cl word;
        while (stream.ReadWord(word), !word.IsEmpty())
            items.push_back({std::move(word), 0, CTL_ns::EntryOrigin::PathList});
    } catch (...) {
        fileList_->AddItems(std::move(items));
        throw;
    }
    fileList_->AddItems(std::move(items));
    stream.GetContainer().Close();
}

} // namespace App_ns
