#include "platform/qt/OpenWindows.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <vector>

namespace Platform_ns {

void CloseWindowsOver(const QWidget* main) {
    // Guarded: closing one window may end the call that owns another.
    std::vector<QPointer<QDialog>> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog != main && dialog->isVisible())
            shown.emplace_back(dialog);
    }
    for (const QPointer<QDialog>& dialog : shown) {
        if (!dialog.isNull())
            dialog->reject();
    }
}

} // namespace Platform_ns
