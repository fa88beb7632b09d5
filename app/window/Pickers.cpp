/*
 * Turns the commands' picker calls into requests for the platform's pickers and the answers back
 * into String_cl. Each function fills in a PickerRequest with the active window as owner and the
 * folder to start in; fields it does not set keep their defaults.
 */
#include "app/window/Pickers.h"

#include "platform/qt/Pickers.h"

#include <QApplication>
#include <QWidget>

namespace App_ns {

namespace {

// Null when no window of the program is active; the request then names no owner.
Platform_ns::WindowHandle ActiveWindow() {
    return static_cast<Platform_ns::WindowHandle>(QApplication::activeWindow());
}

} // namespace

String_cl ChooseFolder(const String_cl& title, const String_cl& startDirectory) {
    Platform_ns::PickerRequest request;
    request.owner = ActiveWindow();
    request.title = title.Std();
    request.start = startDirectory.Std();
    return String_cl(Platform_ns::PickFolder(request));
}

String_cl ChooseFileToOpen(const String_cl& filter, const String_cl& initialDirectory) {
    Platform_ns::PickerRequest request;
    request.owner = ActiveWindow();
    request.filter = filter.Std();
    request.start = initialDirectory.Std();
    return String_cl(Platform_ns::PickFileToOpen(request));
}

std::vector<String_cl> ChooseFilesToOpen(const String_cl& initialDirectory) {
    Platform_ns::PickerRequest request;
    request.owner = ActiveWindow();
    request.start = initialDirectory.Std();
    std::vector<String_cl> chosen;
    // The loop keeps the returned vector alive until it ends, so its paths can be moved from.
    for (std::u16string& path : Platform_ns::PickFilesToOpen(request))
        chosen.emplace_back(std::move(path));
    return chosen;
}

String_cl ChooseFileToSave(const String_cl& defaultExtension, const String_cl& filter,
                           const String_cl& initialDirectory, int* chosenType) {
    Platform_ns::PickerRequest request;
    request.owner = ActiveWindow();
    request.filter = filter.Std();
    request.defaultExtension = defaultExtension.Std();
    request.start = initialDirectory.Std();
    Platform_ns::SaveChoice choice = Platform_ns::PickFileAndTypeToSave(request);
    // Written even when nothing was chosen, so callers should check the returned path for
    // emptiness before using the type.
    if (chosenType != nullptr)
        *chosenType = choice.type;
    return String_cl(choice.path);
}

} // namespace App_ns
