#include "app/progress/ProgressWindow.h"

#include "platform/text/Translation.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace App_ns {

ProgressWindow::ProgressWindow(QWidget* owner, const QString& title)
    : QDialog(owner), count_(new QLabel(this)), rate_(new QLabel(this)), current_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "取消")),
                              this)) {
    setWindowTitle(title);
    setModal(false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    current_->setMinimumWidth(360);
    current_->setTextFormat(Qt::PlainText);
    cancel_->setAutoDefault(false);
    bar_->setRange(0, 1000);
    // A screen reader reads the labels by their texts, told of each change,
    // and the bar by this name and its value.
    bar_->setAccessibleName(QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "进度")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(count_);
    layout->addWidget(rate_);
    layout->addWidget(current_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);
}

void ProgressWindow::Update(const TransferMeter& meter, const QString& currentFile) {
    count_->setText(meter.CountText());
    rate_->setText(meter.RateText());
    // Long paths are shortened in the middle, so the file name stays visible.
    current_->setText(
        current_->fontMetrics().elidedText(currentFile, Qt::ElideMiddle, current_->width()));
    // A reader is told the whole path, not the shortened one.
    current_->setAccessibleName(currentFile);
    bar_->setValue(meter.Permille());
}

void ProgressWindow::reject() {
    if (cancelRequested_)
        return;
    cancelRequested_ = true;
    if (onCancel_)
        onCancel_();
    cancel_->setEnabled(false);
    cancel_->setText(QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "正在停止…")));
}

} // namespace App_ns
