#pragma once
// The small window of "添加 Git 改动…": the repository folder (with a "..."
// picker) and what to gather, the uncommitted changes or those since a commit,
// whose field completes branch names, tags and the latest commits. Tests
// answer it through SetAnswer, as they answer the pickers.
#include "app/window/AnswerSeam.h"
#include "base/String.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace App_ns {

using Base_ns::String_cl;

class GatherChangesDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Uncommitted, Since };

    GatherChangesDialog(QWidget* owner, const String_cl& folder);

    // Shows the window (or asks the installed answer) and gives true for 添加.
    bool Ask();
    String_cl Folder() const;
    Choice What() const;
    // The reference typed or chosen: its first word, as UTF-8.
    std::string Reference() const;

    QLineEdit* FolderField() const { return folder_; }
    QPushButton* BrowseButton() const { return browse_; }
    QRadioButton* UncommittedChoice() const { return uncommitted_; }
    QRadioButton* SinceChoice() const { return since_; }
    QComboBox* ReferenceBox() const { return reference_; }

    // Replaces the window: answer gets the dialog, may set its fields, and
    // gives true for 添加. An empty function restores the window. Returns the
    // answer it replaces.
    using Answer = AnswerSeam<GatherChangesDialog>::Answer;
    static Answer SetAnswer(Answer answer);

private:
    void BrowseFolder();
    // The completions of the reference field, read from the repository of the folder.
    void FillReferences();

    QLineEdit* folder_;
    QPushButton* browse_;
    QRadioButton* uncommitted_;
    QRadioButton* since_;
    QComboBox* reference_;
    QString filledFor_; // the folder the completions were read from
};

} // namespace App_ns
