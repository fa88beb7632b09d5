#pragma once
// The window that shows how far a long move or copy has come, over the main
// dialog, with "取消" to stop after the current file. A screen reader can read
// the counts, the file and the bar while it runs and is told when they change.
#include "app/progress/TransferMeter.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace App_ns {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(QWidget* owner, const QString& title);

    void Update(const TransferMeter& meter, const QString& currentFile);
    // Called once, when the user asks to stop.
    void SetCancelHandler(std::function<void()> handler) { onCancel_ = std::move(handler); }
    bool CancelRequested() const { return cancelRequested_; }
    QPushButton* CancelButton() const { return cancel_; }
    QLabel* CountLabel() const { return count_; }
    QLabel* RateLabel() const { return rate_; }
    QLabel* CurrentFileLabel() const { return current_; }
    QProgressBar* Bar() const { return bar_; }

protected:
    // Closing the window asks to cancel, like the button.
    void reject() override;

private:
    QLabel* count_;
    QLabel* rate_;
    QLabel* current_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelRequested_ = false;
    std::function<void()> onCancel_;
};

} // namespace App_ns
