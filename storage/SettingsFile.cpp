#include "storage/SettingsFile.h"

#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QtGlobal>

namespace Storage_ns {

namespace {

// Another copy holds the lock only while it reads and writes a small file. A
// lock left by a copy that died is taken over at once (QLockFile checks that
// its process still runs).
constexpr int kLockWaitMs = 5000;

QString LockPathOf(const QString& path) {
    return path + QStringLiteral(".lock");
}

} // namespace

SettingsFile_cl::SettingsFile_cl(const std::string& path) {
    Open(path);
}

SettingsFile_cl::~SettingsFile_cl() {
    Close();
}

bool SettingsFile_cl::Open(const std::string& path) {
    Close();
    path_ = QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    return IsOpen() && Refresh();
}

void SettingsFile_cl::Close() {
    if (IsOpen() && !unwritten_.empty())
        WriteThrough();
    path_.clear();
    document_ = SettingsDocument_cl();
    unwritten_.clear();
}

std::string SettingsFile_cl::Path() const {
    return QFile::encodeName(path_).toStdString();
}

void SettingsFile_cl::AddCustom(const String_cl& key, const String_cl& defaultValue) {
    defaults_.insert_or_assign(key, defaultValue);
}

bool SettingsFile_cl::SetCustom(const String_cl& key, const String_cl& value) {
    return Record([key, value](SettingsDocument_cl& document) { document.SetCustom(key, value); });
}

String_cl SettingsFile_cl::GetCustom(const String_cl& key) {
    Refresh();
    String_cl value;
    if (document_.GetCustom(key, value))
        return value;
    auto declared = defaults_.find(key);
    return declared != defaults_.end() ? declared->second : String_cl();
}

bool SettingsFile_cl::AddRecord(const String_cl& key, const String_cl& value) {
    return Record([key, value](SettingsDocument_cl& document) { document.AddRecord(key, value); });
}

const Container_ns::List_tl<String_cl>* SettingsFile_cl::GetRecords(const String_cl& key) {
    Refresh();
    std::vector<String_cl> records = document_.GetRecords(key);
    auto handedOut = lists_.find(key);
    if (records.empty()) {
        // A list handed out earlier must not show values that are gone.
        if (handedOut != lists_.end())
            handedOut->second->Clear();
        return nullptr;
    }
    if (handedOut == lists_.end())
        handedOut = lists_.emplace(key, std::make_unique<Container_ns::List_tl<String_cl>>()).first;
    Container_ns::List_tl<String_cl>& list = *handedOut->second;
    list.Clear();
    for (const String_cl& record : records)
        list.Append(record);
    return &list;
}

bool SettingsFile_cl::Record(Change change) {
    change(document_);
    if (!IsOpen())
        return false;
    unwritten_.push_back(std::move(change));
    return WriteThrough();
}

bool SettingsFile_cl::WriteThrough() {
    if (AlreadyHoldsUnwritten())
        return true;
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    QLockFile lock(LockPathOf(path_));
    SettingsDocument_cl current;
    if (!lock.tryLock(kLockWaitMs) || !ReadLocked(current))
        return false;
    ApplyUnwritten(current);
    // What the other copies wrote shows from now on as well.
    document_ = current;
    if (!Write(current))
        return false;
    unwritten_.clear();
    return true;
}

// Each write takes the lock and flushes two files to the disk, which costs a
// command that ends by storing what it stored last time more than the command
// itself. The file is read as it is now, not as this copy last saw it, so
// that a value another copy wrote meanwhile is still replaced.
bool SettingsFile_cl::AlreadyHoldsUnwritten() {
    SettingsDocument_cl current;
    if (Read(current) != ReadResult::Parsed)
        return false;
    SettingsDocument_cl changed = current;
    ApplyUnwritten(changed);
    if (changed.ToJson() != current.ToJson())
        return false;
    document_ = std::move(changed);
    unwritten_.clear();
    return true;
}

bool SettingsFile_cl::Refresh() {
    if (!IsOpen())
        return true;
    SettingsDocument_cl fresh;
    const ReadResult result = Read(fresh);
    if (result == ReadResult::Unreadable)
        return false;
    if (result == ReadResult::Broken) {
        // Setting the file aside needs the lock, and under it the file may turn
        // out to have been replaced by a good one meanwhile.
        QLockFile lock(LockPathOf(path_));
        if (!lock.tryLock(kLockWaitMs) || !ReadLocked(fresh)) {
            // Whatever the file holds is no settings: start empty.
            document_ = SettingsDocument_cl();
            ApplyUnwritten(document_);
            return false;
        }
    }
    ApplyUnwritten(fresh);
    document_ = std::move(fresh);
    return true;
}

SettingsFile_cl::ReadResult SettingsFile_cl::Read(SettingsDocument_cl& document) const {
    QFile file(path_);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Unreadable;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::Unreadable;
    return document.Parse(bytes) ? ReadResult::Parsed : ReadResult::Broken;
}

bool SettingsFile_cl::ReadLocked(SettingsDocument_cl& document) {
    SettingsDocument_cl fresh;
    const ReadResult result = Read(fresh);
    if (result == ReadResult::Unreadable || (result == ReadResult::Broken && !SetAsideBrokenFile()))
        return false;
    document = std::move(fresh);
    return true;
}

bool SettingsFile_cl::SetAsideBrokenFile() {
    std::string setAsideAs;
    if (!Platform_ns::SetAsideBrokenFile(QFile::encodeName(path_).toStdString(), &setAsideAs))
        return false;
    qWarning("The settings file %s could not be read and was kept as %s.", qUtf8Printable(path_),
             setAsideAs.c_str());
    return true;
}

bool SettingsFile_cl::Write(const SettingsDocument_cl& document) {
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = document.ToJson();
    if (file.write(bytes) != bytes.size())
        return false; // the destructor discards the temporary file
    // Flushes, syncs and renames over the old file.
    return file.commit();
}

void SettingsFile_cl::ApplyUnwritten(SettingsDocument_cl& document) const {
    for (const Change& change : unwritten_)
        change(document);
}

} // namespace Storage_ns
