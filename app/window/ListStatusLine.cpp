/*
 * Composes one line of text from parts set separately and fits it beside up to two link buttons.
 * The Show methods each store their part or set a link, then call ShowText, which builds the whole
 * text anew, measures the room the links leave and cuts the text to it. The label draws the text
 * itself, while the links sit in a layout on top of it, so nothing but that measuring keeps them
 * from overlapping.
 */
#include "app/window/ListStatusLine.h"

#include "platform/qt/QtText.h"
#include "platform/text/SizeText.h"
#include "platform/text/Translation.h"

#include <QHBoxLayout>
#include <QResizeEvent>

#include <QPushButton>
#include <algorithm>

namespace App_ns {

ListStatusLine::ListStatusLine(QWidget* parent) : QLabel(parent) {
    // Names in the text may hold characters such as "<", which must not be taken for markup.
    setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kOfferGap);
    // The stretch pushes the links to the right end; they stand in the order of the AddLink calls,
    // 打开 first.
    layout->addStretch(1);
    open_ = AddLink();
    open_->setText(Platform_ns::ToQString(Platform_ns::Tr("ListStatusLine", "打开")));
    offer_ = AddLink();
    connect(offer_, &QPushButton::clicked, this, &ListStatusLine::RestoreRequested);
    connect(open_, &QPushButton::clicked, this, [this] { emit OpenRequested(endingFolder_); });
}

QPushButton* ListStatusLine::AddLink() {
    auto* link = new QPushButton(this);
    // Drawn as a link in the line, but a button to the keyboard and to a
    // screen reader.
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    // In a dialog, an auto-default button could take the Enter key meant for another.
    link->setAutoDefault(false);
    QPalette linkColours = link->palette();
    linkColours.setColor(QPalette::ButtonText, linkColours.color(QPalette::Link));
    link->setPalette(linkColours);
    link->hide();
    layout()->addWidget(link);
    return link;
}

void ListStatusLine::ShowEnding(const std::u16string& text, const std::u16string& folder) {
    ending_ = text;
    endingFolder_ = folder;
    // Set before ShowText, since the room for the text depends on which links are shown.
    open_->setVisible(!ending_.empty() && !endingFolder_.empty());
    ShowText();
}

void ListStatusLine::ClearEnding() {
    ShowEnding({}, {});
}

void ListStatusLine::ShowSummary(std::size_t count, std::int64_t bytes, std::size_t missing) {
    summary_ = SummaryOf(count, bytes, missing);
    ShowText();
}

void ListStatusLine::ShowSaveFailure(const std::u16string& reason) {
    saveFailure_ = reason.empty()
                       ? std::u16string()
                       : Platform_ns::FillIn(
                             Platform_ns::Tr("ListStatusLine", " · 列表未能保存：%1"), {reason});
    ShowText();
}

void ListStatusLine::ShowText() {
    // The text gives way to the links beside it: cut short with "…" where
    // the line is too narrow for all, and whole in its tooltip. An ending
    // ends with its folder, so it keeps the folder's last names; the whole
    // ending is what a screen reader reads.
    const QString whole = SummaryText();
    const bool ending = !ending_.empty();
    // TextRoom is negative when the links alone are wider than the line, hence the lower bound of
    // 0.
    const QString shown = fontMetrics().elidedText(whole, ending ? Qt::ElideMiddle : Qt::ElideRight,
                                                   std::max(TextRoom(), 0));
    setText(shown);
    setAccessibleName(ending ? whole : QString());
    setToolTip(ending || shown != whole ? whole : QString());
}

int ListStatusLine::LinksWidth() const {
    int width = 0;
    // isVisibleTo counts a link that is set to show even while the window itself is still hidden,
    // where isVisible would say no. Links 60 and 90 wide take 60 + 8 + 90 + 8 = 166.
    for (const QPushButton* link : {open_, offer_})
        if (link->isVisibleTo(this))
            width += link->sizeHint().width() + kOfferGap;
    return width;
}

int ListStatusLine::TextRoom() const {
    return contentsRect().width() - LinksWidth();
}

void ListStatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // The cut is made anew from the stored parts, so a text cut short earlier grows back when the
    // line widens.
    ShowText();
}

// QLabel's own minimum width would follow the text and keep the window from getting narrower. With
// links taking 166 and characters 7 wide on average, this gives 166 + 8 * 7 = 222.
QSize ListStatusLine::minimumSizeHint() const {
    // The text can be cut short, to a few characters; the links cannot.
    return {LinksWidth() + kShortestText * fontMetrics().averageCharWidth(),
            QLabel::minimumSizeHint().height()};
}

void ListStatusLine::ShowOffer(std::size_t count) {
    if (count == 0) {
        offer_->hide();
        ShowText();
        return;
    }
    const auto entries = static_cast<std::int64_t>(count);
    // TrN gets the plain count for the wording, and %1 the same count with its digits grouped.
    offer_->setText(Platform_ns::ToQString(Platform_ns::FillIn(
        Platform_ns::TrN("ListStatusLine", "恢复上次的列表（%1 项）", nullptr, entries),
        {Platform_ns::GroupedNumber(count)})));
    offer_->show();
    ShowText();
}

QString ListStatusLine::SummaryText() const {
    // The save failure follows an ending as well as a summary, so neither hides it.
    return Platform_ns::ToQString((ending_.empty() ? summary_ : ending_) + saveFailure_);
}

std::u16string ListStatusLine::SummaryOf(std::size_t count, std::int64_t bytes,
                                         std::size_t missing) {
    const auto entries = static_cast<std::int64_t>(count);
    // The size is left out while it is unknown or the list is empty: count 3, bytes -1 and missing
    // 1 give "共 3 项 · 1 项不存在".
    std::u16string text =
        bytes < 0 || count == 0
            ? Platform_ns::FillIn(Platform_ns::TrN("ListStatusLine", "共 %1 项", nullptr, entries),
                                  {Platform_ns::GroupedNumber(count)})
            : Platform_ns::FillIn(
                  Platform_ns::TrN("ListStatusLine", "共 %1 项，%2", nullptr, entries),
                  {Platform_ns::GroupedNumber(count), Platform_ns::SizeText(bytes)});
    if (missing > 0)
        text += Platform_ns::FillIn(Platform_ns::Tr("ListStatusLine", " · %1 项不存在"),
                                    {Platform_ns::GroupedNumber(missing)});
    return text;
}

} // namespace App_ns
