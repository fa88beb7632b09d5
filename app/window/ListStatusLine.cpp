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
    setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kOfferGap);
    offer_ = new QPushButton(this);
    // Drawn as a link in the line, but a button to the keyboard and to a
    // screen reader.
    offer_->setFlat(true);
    offer_->setCursor(Qt::PointingHandCursor);
    offer_->setAutoDefault(false);
    QPalette linkColours = offer_->palette();
    linkColours.setColor(QPalette::ButtonText, linkColours.color(QPalette::Link));
    offer_->setPalette(linkColours);
    offer_->hide();
    layout->addStretch(1);
    layout->addWidget(offer_, 0);
    connect(offer_, &QPushButton::clicked, this, &ListStatusLine::RestoreRequested);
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

void ListStatusLine::ShowRunNote(const std::u16string& note) {
    runNote_ = note.empty() ? std::u16string() : u" · " + note;
    ShowText();
}

void ListStatusLine::ShowText() {
    // The text gives way to the offer beside it: cut short with "…" where
    // the line is too narrow for both, and whole in its tooltip.
    const QString whole = SummaryText();
    int room = contentsRect().width();
    if (offer_->isVisibleTo(this))
        room -= offer_->sizeHint().width() + kOfferGap;
    const QString shown = fontMetrics().elidedText(whole, Qt::ElideRight, std::max(room, 0));
    setText(shown);
    setToolTip(shown == whole ? QString() : whole);
}

void ListStatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowText();
}

QSize ListStatusLine::minimumSizeHint() const {
    // The text can be cut short, to a few characters; the offer cannot.
    const int offer = offer_->isVisibleTo(this) ? offer_->sizeHint().width() + kOfferGap : 0;
    return {offer + kShortestText * fontMetrics().averageCharWidth(),
            QLabel::minimumSizeHint().height()};
}

void ListStatusLine::ShowOffer(std::size_t count) {
    if (count == 0) {
        offer_->hide();
        ShowText();
        return;
    }
    const auto entries = static_cast<std::int64_t>(count);
    offer_->setText(Platform_ns::ToQString(Platform_ns::FillIn(
        Platform_ns::TrN("ListStatusLine", "恢复上次的列表（%1 项）", nullptr, entries),
        {Platform_ns::GroupedNumber(count)})));
    offer_->show();
    ShowText();
}

QString ListStatusLine::SummaryText() const {
    return Platform_ns::ToQString(summary_ + saveFailure_ + runNote_);
}

std::u16string ListStatusLine::SummaryOf(std::size_t count, std::int64_t bytes,
                                         std::size_t missing) {
    const auto entries = static_cast<std::int64_t>(count);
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
