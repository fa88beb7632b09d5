/*
 * The dialog turns a folder and an optional moment into a form and reads the user's choices back
 * out of its fields. The constructor fills the fields, Ask() hands the window to AnswerSeam, and
 * Folder() and Since() then read whatever the fields hold at that moment. The fields are the only
 * store for the choices, except that the default moment is also kept at full precision, because
 * the time field cannot show its nanoseconds.
 */
#include "app/window/ChangedSinceDialog.h"

#include "app/window/AnswerSeam.h"

#include "app/window/GatheringLayout.h"
#include "app/window/Pickers.h"
#include "platform/text/Translation.h"

#include <QDate>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace App_ns {

namespace {

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// The field shows whole seconds.
QDateTime Shown(timespec at) {
    // Drops tv_nsec. Since() converts the default the same way, and that is how it recognises a
    // field still showing it.
    return QDateTime::fromSecsSinceEpoch(at.tv_sec);
}

} // namespace

ChangedSinceDialog::ChangedSinceDialog(QWidget* owner, const String_cl& folder,
                                       std::optional<timespec> since)
    : QDialog(owner), folder_(new QLineEdit(QString::fromStdU16String(folder.Std()), this)),
      browse_(new QPushButton(QStringLiteral("..."), this)), time_(new QDateTimeEdit(this)),
      default_(since) {
    setWindowTitle(Q(Platform_ns::Tr("ChangedSinceDialog", "添加有改动的文件")));
    auto* folderLabel = new QLabel(Q(Platform_ns::Tr("ChangedSinceDialog", "文件夹：")), this);
    auto* timeLabel = new QLabel(Q(Platform_ns::Tr("ChangedSinceDialog", "修改时间晚于：")), this);
    timeLabel->setBuddy(time_);
    browse_->setAccessibleName(Q(Platform_ns::Tr("ChangedSinceDialog", "选择文件夹")));
    time_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    time_->setCalendarPopup(true);
    // Without a default the field starts at midnight today, local time. The note below tests the
    // same optional, so the text and the time shown agree.
    time_->setDateTime(since ? Shown(*since) : QDateTime(QDate::currentDate(), QTime(0, 0)));
    auto* note = new QLabel(
        since ? Q(Platform_ns::Tr("ChangedSinceDialog", "默认是上次从该基础目录复制或移动的时间。"))
              : Q(Platform_ns::Tr("ChangedSinceDialog", "尚未从该基础目录复制或移动过。")),
        this);

    auto* layout = new QGridLayout(this);
    GatheringLayout::PlaceFolderRow(*layout, folderLabel, folder_, browse_);
    layout->addWidget(timeLabel, 1, 0);
    layout->addWidget(time_, 1, 1, 1, 2);
    layout->addWidget(note, 2, 0, 1, 3);
    GatheringLayout::PlaceButtonRow(*this, *layout, 3,
                                    Q(Platform_ns::Tr("ChangedSinceDialog", "添加")),
                                    Q(Platform_ns::Tr("ChangedSinceDialog", "取消")));

    connect(browse_, &QPushButton::clicked, this, &ChangedSinceDialog::BrowseFolder);
}

bool ChangedSinceDialog::Ask() {
    return AnswerSeam<ChangedSinceDialog>::Ask(*this);
}

ChangedSinceDialog::Answer ChangedSinceDialog::SetAnswer(Answer answer) {
    return AnswerSeam<ChangedSinceDialog>::Set(std::move(answer));
}

String_cl ChangedSinceDialog::Folder() const {
    return String_cl(folder_->text().toStdU16String());
}

// The comparison is made in shown seconds. With a default of 12:00:05.7 the field holds 12:00:05,
// and leaving it so, or setting it back to that, returns the .7 as well. Any other value starts on
// a whole second.
timespec ChangedSinceDialog::Since() const {
    // A file changed in the second the copy ended, but after it, still counts.
    if (default_ && time_->dateTime() == Shown(*default_))
        return *default_;
    timespec at{};
    at.tv_sec = static_cast<time_t>(time_->dateTime().toSecsSinceEpoch());
    return at;
}

void ChangedSinceDialog::BrowseFolder() {
    const String_cl chosen =
        ChooseFolder(String_cl(Platform_ns::Tr("ChangedSinceDialog", "请选择文件夹：")), Folder());
    // An empty result leaves the folder already entered as it was.
    if (!chosen.IsEmpty())
        folder_->setText(QString::fromStdU16String(chosen.Std()));
}

} // namespace App_ns
