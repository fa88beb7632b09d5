#pragma once
// The modal pickers: a folder, a file to open, several files to open, a file to
// save. Each gives a path (or paths), or an empty text (none) when the user
// cancelled. Tests replace them through
// SetPickers and answer without a window.
#include "platform/desktop/MessageBox.h"

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Platform_ns {

struct PickerRequest {
    WindowHandle owner = nullptr;
    std::u16string title;            // folder picker
    std::u16string filter;           // "desc|pattern|desc|pattern|" (file pickers)
    std::u16string defaultExtension; // save picker, without the dot
    std::u16string start;            // starting folder; empty leaves it to the picker
};

// What the save picker gives: the path, and which type of the filter the user
// had chosen (0 for the first). Made from a path alone, the type is the first,
// so a replacement may answer with a path only.
struct SaveChoice {
    SaveChoice(std::u16string chosenPath = {}, int chosenType = 0)
        : path(std::move(chosenPath)), type(chosenType) {}
    std::u16string path;
    int type = 0;
};

struct Pickers {
    std::function<std::u16string(const PickerRequest&)> chooseFolder;
    std::function<std::u16string(const PickerRequest&)> chooseFileToOpen;
    std::function<SaveChoice(const PickerRequest&)> chooseFileToSave;
    std::function<std::vector<std::u16string>(const PickerRequest&)> chooseFilesToOpen;
};

std::u16string PickFolder(const PickerRequest& request);
std::u16string PickFileToOpen(const PickerRequest& request);
std::u16string PickFileToSave(const PickerRequest& request);
// The save picker with the type chosen. Choosing a type makes its extension the
// one appended to a name typed without one.
SaveChoice PickFileAndTypeToSave(const PickerRequest& request);
// Existing files, as many as the user selected, in the order the picker gives.
std::vector<std::u16string> PickFilesToOpen(const PickerRequest& request);

// Installs replacements (an empty member keeps the real picker) and returns the
// set it replaces.
Pickers SetPickers(Pickers pickers);

// "批处理文件 (*.bat)|*.bat|" becomes the Qt filter "批处理文件 (*.bat)".
QString ToQtFilter(const std::u16string& filter);

} // namespace Platform_ns
