/*
 * Asks for a repository folder and for which of its changes to gather. The constructor builds the
 * fields and wires them up, Ask runs the window or the installed answer, and Folder, What and
 * Reference then read the choice straight from the widgets. FillReferences keeps the commit
 * field's list in step with the folder field; it runs at construction, when editing of the folder
 * ends and after a folder is picked.
 */
#include "app/window/GatherChangesDialog.h"

#include "app/window/AnswerSeam.h"

#include "app/gather/GitChanges.h"
#include "app/window/GatheringLayout.h"
#include "app/window/Pickers.h"
#include "platform/files/FileSystem.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace App_ns {

namespace {

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

} // namespace

GatherChangesDialog::GatherChangesDialog(QWidget* owner, const String_cl& folder)
    : QDialog(owner), folder_(new QLineEdit(QString::fromStdU16String(folder.Std()), this)),
      browse_(new QPushButton(QStringLiteral("..."), this)),
      uncommitted_(
          new QRadioButton(Q(Platform_ns::Tr("GatherChangesDialog", "未提交的改动")), this)),
      since_(new QRadioButton(Q(Platform_ns::Tr("GatherChangesDialog", "自此提交以来的改动：")),
                              this)),
      reference_(new QComboBox(this)) {
    setWindowTitle(Q(Platform_ns::Tr("GatherChangesDialog", "添加 Git 改动")));
    auto* folderLabel = new QLabel(Q(Platform_ns::Tr("GatherChangesDialog", "仓库文件夹：")), this);
    browse_->setAccessibleName(Q(Platform_ns::Tr("GatherChangesDialog", "选择仓库文件夹")));
    uncommitted_->setChecked(true);
    // An editable box has a completer and a plain one has none, so this must come before the
    // completer() calls below.
    reference_->setEditable(true);
    // Typed text does not join the list, which holds just the names read from the repository.
    reference_->setInsertPolicy(QComboBox::NoInsert);
    reference_->setMinimumContentsLength(30);
    reference_->setAccessibleName(Q(Platform_ns::Tr("GatherChangesDialog", "提交")));
    reference_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Matches inside a name too: typing "main" offers "origin/main", which a match on the
    // beginning would miss.
    reference_->completer()->setFilterMode(Qt::MatchContains);
    reference_->completer()->setCaseSensitivity(Qt::CaseInsensitive);

    auto* layout = new QGridLayout(this);
    GatheringLayout::PlaceFolderRow(*layout, folderLabel, folder_, browse_);
    layout->addWidget(uncommitted_, 1, 0, 1, 3);
    layout->addWidget(since_, 2, 0);
    layout->addWidget(reference_, 2, 1, 1, 2);
    GatheringLayout::PlaceButtonRow(*this, *layout, 3,
                                    Q(Platform_ns::Tr("GatherChangesDialog", "添加")),
                                    Q(Platform_ns::Tr("GatherChangesDialog", "取消")));

    connect(browse_, &QPushButton::clicked, this, &GatherChangesDialog::BrowseFolder);
    // editingFinished comes on Enter or when the field loses the focus, so the repository is not
    // read at each key.
    connect(folder_, &QLineEdit::editingFinished, this, &GatherChangesDialog::FillReferences);
    // Typing or choosing a commit means gathering since it.
    connect(reference_, &QComboBox::editTextChanged, this, [this] { since_->setChecked(true); });
    FillReferences();
}

bool GatherChangesDialog::Ask() {
    return AnswerSeam<GatherChangesDialog>::Ask(*this);
}

GatherChangesDialog::Answer GatherChangesDialog::SetAnswer(Answer answer) {
    return AnswerSeam<GatherChangesDialog>::Set(std::move(answer));
}

String_cl GatherChangesDialog::Folder() const {
    return String_cl(folder_->text().toStdU16String());
}

GatherChangesDialog::Choice GatherChangesDialog::What() const {
    return since_->isChecked() ? Choice::Since : Choice::Uncommitted;
}

std::string GatherChangesDialog::Reference() const {
    return GitChanges::ReferenceOf(
        Platform_ns::Utf16ToUtf8(reference_->currentText().toStdU16String()));
}

void GatherChangesDialog::BrowseFolder() {
    const String_cl chosen = ChooseFolder(
        String_cl(Platform_ns::Tr("GatherChangesDialog", "请选择仓库文件夹：")), Folder());
    if (chosen.IsEmpty())
        return;
    folder_->setText(QString::fromStdU16String(chosen.Std()));
    // setText does not emit editingFinished, so the names of the new folder have to be asked for
    // here.
    FillReferences();
}

void GatherChangesDialog::FillReferences() {
    // An unchanged folder is not read again, unless the last reading gave no names: then it is
    // retried.
    if (folder_->text() == filledFor_ && reference_->count() > 0)
        return;
    filledFor_ = folder_->text();
    // clear and the first addItem change the edit text, and the editTextChanged handler then
    // checks since_. Both the text and the choice are therefore saved here and put back after the
    // list is filled.
    const QString typed = reference_->currentText();
    const bool sinceChosen = since_->isChecked();
    reference_->clear();
    const std::string folder =
        Platform_ns::FileSystem::ToNativePath(folder_->text().toStdU16String());
    for (const std::string& name : GitChanges::ReferenceNames(folder))
        reference_->addItem(QString::fromStdU16String(Platform_ns::Utf8ToUtf16(name)));
    // Also drops the first name, which the box had taken as its text; a field that was empty stays
    // empty.
    reference_->setEditText(typed);
    since_->setChecked(sinceChosen);
    // Needed beside the line above: the two buttons exclude each other, and Qt ignores
    // setChecked(false) on the checked one of such a group. Going back to uncommitted_ works only
    // by checking it.
    uncommitted_->setChecked(!sinceChosen);
}

} // namespace App_ns
