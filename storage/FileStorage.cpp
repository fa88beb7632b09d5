/*
 * Keeps one settings store for the whole program and hands it out through two interfaces, so
 * custom values and recent lists share one file and one state. Opening turns a name into a path
 * below the user's configuration folder.
 */
#include "storage/FileStorage.h"

#include "platform/text/Text.h"
#include "storage/SettingsFile.h"

#include <QStandardPaths>

namespace Storage_ns {

namespace {

SettingsFile_cl& TheStore() {
    static SettingsFile_cl store;
    return store;
}

// The length 2 makes the NUL after the slash part of the search; without it the literal would end
// there.
bool IsPlainFolderName(const std::u16string& name) {
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(u"/\0", 0, 2) == std::u16string::npos;
}

// $XDG_CONFIG_HOME/<name>/settings.json, ~/.config when the variable is unset.
std::string SettingsPathFor(const String_cl& name) {
    std::string configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    return configHome + '/' + Platform_ns::Utf16ToUtf8(name.View()) + "/settings.json";
}

} // namespace

bool InitFileStorage(const String_cl& name) {
    if (!IsPlainFolderName(name.Std())) {
        TheStore().Close();
        return false;
    }
    return TheStore().Open(SettingsPathFor(name));
}

void CloseFileStorage() {
    TheStore().Close();
}

Custom_cl* GetCustomFromFile() {
    return &TheStore();
}

RecentRecord_cl* GetRecentRecordFromFile() {
    return &TheStore();
}

std::string FileStoragePath() {
    return TheStore().Path();
}

} // namespace Storage_ns
