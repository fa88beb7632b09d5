#include "platform/qt/QtMessageBox.h"

#include "platform/qt/QtText.h"
#include "platform/qt/ReportBox.h"

#include "platform/desktop/MessageBox.h"
#include "platform/desktop/ProcessInfo.h"
#include "platform/desktop/TerminationRequest.h"

#include <QMessageBox>

namespace Platform_ns {

namespace {

void ShowQtMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title) {
    // The program is ending: a box would keep it waiting for nobody.
    if (TerminationRequest::Requested())
        return;
    QMessageBox box(static_cast<QWidget*>(owner));
    box.setWindowTitle(ToQString(title.empty() ? ApplicationName() : title));
    // Texts are the program's own lines ending in CR LF; paths in them may hold
    // anything, so nothing is read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void ShowQtReport(WindowHandle owner, const Report& report) {
    if (TerminationRequest::Requested())
        return;
    ReportBox box(static_cast<QWidget*>(owner), report);
    box.exec();
}

} // namespace

void InstallQtMessageBox() {
    SetMessageBoxFunction(ShowQtMessageBox);
    SetReportFunction(ShowQtReport);
}

} // namespace Platform_ns
