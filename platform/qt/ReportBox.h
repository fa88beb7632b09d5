#pragma once
// The box that ends a command which did not do all it was asked to: a warning,
// its title and short text, every name in Qt's details area (selectable, so
// Ctrl+C copies them), and "保存列表…", which writes the names to a text file
// in UTF-8 and leaves the box open.
#include "platform/desktop/MessageBox.h"

#include <QMessageBox>

class QPushButton;

namespace Platform_ns {

class ReportBox : public QMessageBox {
    Q_OBJECT
public:
    ReportBox(QWidget* owner, const Report& report);

    // Null when the report has no details.
    QPushButton* SaveListButton() const { return saveList_; }
    // Asks for a file through the save picker and writes the details there;
    // false when nothing was written.
    bool SaveList();

private:
    QPushButton* saveList_ = nullptr;
    std::u16string details_;
};

} // namespace Platform_ns
