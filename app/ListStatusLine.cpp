/*
 * A status label that shows how many items a list holds, with their size and the number missing,
 * and at its right end a button offering to restore the previous list. The two parts are
 * independent: ShowSummary sets the label's own text, ShowOffer shows or hides the button, and a
 * click is passed on as RestoreRequested. The static helpers turn numbers and sizes into text.
 */
#include "app/ListStatusLine.h"

#include "platform/Translation.h"
#include "platform/qt/QtText.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <cstdio>

namespace App_ns {

ListStatusLine::ListStatusLine(QWidget* parent) : QLabel(parent) {
    // Keeps the label from reading anything in the text as markup.
    setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    offer_ = new QPushButton(this);
    // Drawn as a link in the line, but a button to the keyboard and to a
    // screen reader.
    offer_->setFlat(true);
    offer_->setCursor(Qt::PointingHandCursor);
    // In a dialog, Enter would otherwise be able to press this button.
    offer_->setAutoDefault(false);
    QPalette linkColours = offer_->palette();
    linkColours.setColor(QPalette::ButtonText, linkColours.color(QPalette::Link));
    offer_->setPalette(linkColours);
    offer_->hide();
    // The stretch takes the free width and so pushes the button to the right end.
    layout->addStretch(1);
    layout->addWidget(offer_, 0);
    connect(offer_, &QPushButton::clicked, this, &ListStatusLine::RestoreRequested);
}

void ListStatusLine::ShowSummary(std::size_t count, std::int64_t bytes, std::size_t missing) {
    setText(Platform_ns::ToQString(SummaryOf(count, bytes, missing)));
}

void ListStatusLine::ShowOffer(std::size_t count) {
    if (count == 0) {
        offer_->hide();
        return;
    }
    offer_->setText(Platform_ns::ToQString(Platform_ns::FillIn(
        Platform_ns::Tr("ListStatusLine", "恢复上次的列表（%1 项）"), {GroupedNumber(count)})));
    offer_->show();
}

QString ListStatusLine::SummaryText() const {
    return text();
}

std::u16string ListStatusLine::SummaryOf(std::size_t count, std::int64_t bytes,
                                         std::size_t missing) {
    // A negative byte count or an empty list leaves the size out; a size of 0 with items present
    // is shown as "0 B".
    std::u16string text =
        bytes < 0 || count == 0
            ? Platform_ns::FillIn(Platform_ns::Tr("ListStatusLine", "共 %1 项"),
                                  {GroupedNumber(count)})
            : Platform_ns::FillIn(Platform_ns::Tr("ListStatusLine", "共 %1 项，%2"),
                                  {GroupedNumber(count), SizeText(bytes)});
    if (missing > 0)
        text += Platform_ns::FillIn(Platform_ns::Tr("ListStatusLine", " · %1 项不存在"),
                                    {GroupedNumber(missing)});
    return text;
}

std::u16string ListStatusLine::GroupedNumber(std::size_t number) {
    std::string digits = std::to_string(number);
    std::u16string grouped;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        // A comma goes in where the digits left are a multiple of three: "1234567" gets one with 6
        // left and one with 3 left, giving "1,234,567". The test for at > 0 keeps "123" from
        // starting with a comma.
        if (at > 0 && (digits.size() - at) % 3 == 0)
            grouped += u',';
        grouped += static_cast<char16_t>(digits[at]);
    }
    return grouped;
}

std::u16string ListStatusLine::SizeText(std::int64_t bytes) {
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1024)
        return GroupedNumber(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0))) + u" B";
    // 1536 bytes give "1.5 KB". 1048524 bytes are just below the limit and read "1023.9 KB"; one
    // byte more passes it and reads "1.0 MB". The loop stops at the last unit, where the largest
    // 64-bit count reads "8192.0 PB", well within the buffer.
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Rounded as shown: 1023.96 KB reads "1.0 MB", not "1024.0 KB".
    while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return Platform_ns::ToU16(QString::fromLatin1(text));
}

} // namespace App_ns
