#pragma once
// The line under the file list: what the list holds ("共 1,234 项，2.3 GB ·
// 3 项不存在") and, while there is one, the offer of the list kept from
// before ("恢复上次的列表（N 项）") as a button that brings it back, and while
// the list cannot be kept on disk, why ("列表未能保存：磁盘空间不足"). After a
// command that did all it was asked, the line tells what was done and where
// ("已复制 3 个文件（12 KB）到 /media/stick/out") in place of the summary, with
// "打开" to open that folder, until the list changes. A label, so that a screen
// reader reads the summary as its text; the buttons sit at its right end.
#include <QLabel>

#include <cstddef>
#include <cstdint>
#include <string>

class QPushButton;

namespace App_ns {

class ListStatusLine : public QLabel {
    Q_OBJECT
public:
    explicit ListStatusLine(QWidget* parent = nullptr);

    // The summary of the list; bytes < 0 while the sizes are still being summed.
    void ShowSummary(std::size_t count, std::int64_t bytes, std::size_t missing);
    // Tells why the list could not be saved; an empty reason takes it away.
    void ShowSaveFailure(const std::u16string& reason);
    // Shows the offer of a kept list of count entries; 0 takes it away.
    void ShowOffer(std::size_t count);
    // Shows what a command did in place of the summary, and "打开" for
    // folder (none when folder is empty).
    void ShowEnding(const std::u16string& text, const std::u16string& folder);
    // Takes the ending away: the summary shows again.
    void ClearEnding();

    // The whole text, as the tooltip gives it where the line shows it cut short.
    QString SummaryText() const;
    QSize minimumSizeHint() const override;
    // Null-safe access for tests and the screen reader: the offer's button.
    QPushButton* OfferButton() const { return offer_; }
    // The ending's "打开".
    QPushButton* OpenButton() const { return open_; }

    // The summary as the user reads it, through the translations.
    static std::u16string SummaryOf(std::size_t count, std::int64_t bytes, std::size_t missing);

signals:
    void RestoreRequested();
    // "打开" was clicked: the folder of the ending shown.
    void OpenRequested(const std::u16string& folder);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kOfferGap = 8;     // pixels between the text and each link
    static constexpr int kShortestText = 8; // characters the text keeps at the least
    void ShowText();
    QPushButton* AddLink();
    // What the links shown take of the line, and what is left for the text.
    int LinksWidth() const;
    int TextRoom() const;

    QPushButton* offer_ = nullptr;
    QPushButton* open_ = nullptr;
    std::u16string ending_;
    std::u16string endingFolder_;
    std::u16string summary_;
    std::u16string saveFailure_;
};

} // namespace App_ns
