/*
 * A modeless dialog shows a done count, the current file and a bar, and turns a cancel into one
 * request to whoever runs the work. Update pushes new state in. The button, like Escape, ends in
 * reject, which calls the handler once and leaves the window open.
 */
#include "app/ProgressWindow.h"

#include "platform/Translation.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace App_ns {

ProgressWindow::ProgressWindow(QWidget* owner, const QString& title)
    : QDialog(owner), count_(new QLabel(this)), current_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "取消")),
                              this)) {
    setWindowTitle(title);
    setModal(false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    current_->setMinimumWidth(360);
    // Plain text keeps a file name that looks like markup from being rendered as rich text.
    current_->setTextFormat(Qt::PlainText);
    cancel_->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(count_);
    layout->addWidget(current_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);
}

void ProgressWindow::Update(int done, int total, const QString& currentFile) {
    count_->setText(QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "已完成 %1 / %2"))
                        .arg(done)
                        .arg(total));
    // Long paths are shortened in the middle, so the file name stays visible.
    current_->setText(
        current_->fontMetrics().elidedText(currentFile, Qt::ElideMiddle, current_->width()));
    // Range before value, since the bar ignores a value outside its range.
    bar_->setRange(0, total);
    bar_->setValue(done);
}

void ProgressWindow::reject() {
    if (cancelRequested_)
        return;
    // Set before the handler runs, so a nested or repeated reject returns early.
    cancelRequested_ = true;
    if (onCancel_)
        onCancel_();
    cancel_->setEnabled(false);
    cancel_->setText(QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "正在停止…")));
}

} // namespace App_ns
