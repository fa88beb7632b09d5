#include "platform/qt/ReportBox.h"

#include "platform/desktop/ProcessInfo.h"
#include "platform/files/WholeFile.h"
#include "platform/qt/Pickers.h"
#include "platform/qt/QtText.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <QPushButton>
#include <QTextEdit>

namespace Platform_ns {

ReportBox::ReportBox(QWidget* owner, const Report& report)
    : QMessageBox(owner), details_(report.details) {
    setWindowTitle(ToQString(report.title.empty() ? ApplicationName() : report.title));
    // Paths may hold anything: nothing is read as markup.
    setTextFormat(Qt::PlainText);
    setText(ToQString(report.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    setIcon(QMessageBox::Warning);
    setStandardButtons(QMessageBox::Ok);
    setDefaultButton(QMessageBox::Ok);
    if (details_.empty())
        return;
    setDetailedText(ToQString(details_));
    // Reached by Tab too, so that Ctrl+A and Ctrl+C take the names without a
    // mouse.
    if (auto* area = findChild<QTextEdit*>())
        area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    saveList_ = addButton(ToQString(Tr("ReportBox", "保存列表…")), QMessageBox::ActionRole);
    // Saving leaves the box open: the button's own connections, through which
    // the box would close, are cut.
    saveList_->disconnect();
    connect(saveList_, &QPushButton::clicked, this, [this] { SaveList(); });
}

bool ReportBox::SaveList() {
    PickerRequest request;
    request.owner = this;
    request.filter = Tr("ReportBox", "文本文件 (*.txt)|*.txt|");
    request.defaultExtension = u"txt";
    const std::u16string path = PickFileToSave(request);
    // Enter then closes the box rather than saving again.
    button(QMessageBox::Ok)->setFocus();
    if (path.empty())
        return false;
    if (WriteWholeFile(Utf16ToUtf8(path), Utf16ToUtf8(details_)))
        return true;
    ShowMessageBox(this, FillIn(Tr("ReportBox", "未能保存列表“%1”。"), {path}),
                   Tr("Error", "系统错误"));
    return false;
}

} // namespace Platform_ns
