#pragma once
// The small window of "添加有改动的文件…": the folder (with a "..." picker) and
// the moment after which a file counts as changed, by default the last
// successful 复制 or 移动 from the base folder. Tests answer it through
// SetAnswer, as they answer the pickers.
#include "app/window/AnswerSeam.h"
#include "base/String.h"

#include <QDialog>

#include <ctime>
#include <functional>
#include <optional>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

namespace App_ns {

using Base_ns::String_cl;

class ChangedSinceDialog : public QDialog {
    Q_OBJECT
public:
    // since: the default moment; none shows the start of today.
    ChangedSinceDialog(QWidget* owner, const String_cl& folder, std::optional<timespec> since);

    // Shows the window (or asks the installed answer) and gives true for 添加.
    bool Ask();
    String_cl Folder() const;
    // The moment shown, to the nanosecond when it is still the default one.
    timespec Since() const;

    QLineEdit* FolderField() const { return folder_; }
    QPushButton* BrowseButton() const { return browse_; }
    QDateTimeEdit* TimeField() const { return time_; }

    using Answer = AnswerSeam<ChangedSinceDialog>::Answer;
    // Replaces the window, as GatherChangesDialog::SetAnswer does.
    static Answer SetAnswer(Answer answer);

private:
    void BrowseFolder();

    QLineEdit* folder_;
    QPushButton* browse_;
    QDateTimeEdit* time_;
    std::optional<timespec> default_;
};

} // namespace App_ns
