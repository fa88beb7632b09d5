#pragma once
// The rows the two gathering windows ("添加 Git 改动…", "添加有改动的文件…")
// share: the folder on the first row, with a "..." button as narrow as the
// main window's beside the base folder, and 添加 and 取消 on the last.
#include <QString>

class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace App_ns {

class GatheringLayout {
public:
    // Puts label, folder and browse on row 0 of layout; the label names the field.
    static void PlaceFolderRow(QGridLayout& layout, QLabel* label, QLineEdit* folder,
                               QPushButton* browse);
    // Puts the buttons add (accepts the dialog) and cancel on row of layout.
    static void PlaceButtonRow(QDialog& dialog, QGridLayout& layout, int row, const QString& add,
                               const QString& cancel);
};

} // namespace App_ns
