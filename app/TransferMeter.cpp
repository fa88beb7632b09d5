/*
 * Timed counts of a running transfer become the texts and the bar position of a progress display.
 * Record appends a sample to a sliding window; the newest sample gives the current state, and its
 * difference from the oldest gives the recent rate. The constructor puts in a starting sample and
 * trimming leaves at least two, so the readers can use both ends of the window without checking
 * for an empty one.
 */
#include "app/TransferMeter.h"

#include "platform/Translation.h"

#include <algorithm>
#include <cmath>

namespace App_ns {

namespace {

using Platform_ns::Tr;

QString Shown(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

constexpr double kMegabyte = 1024.0 * 1024.0;

QString Megabytes(std::int64_t bytes) {
    return QString::number(static_cast<double>(bytes) / kMegabyte, 'f', 1);
}

// "45 秒", "3 分 05 秒", "1 小时 02 分".
QString Duration(double seconds) {
    // Rounded up before the unit is chosen, so 59.2 seconds counts as 60 and reads "1 分 00 秒".
    auto whole = static_cast<long long>(std::ceil(seconds));
    if (whole < 60)
        return Shown(Tr("ProgressWindow", "%1 秒")).arg(whole);
    if (whole < 3600)
        return Shown(Tr("ProgressWindow", "%1 分 %2 秒"))
            .arg(whole / 60)
            .arg(whole % 60, 2, 10, QChar(u'0'));
    // Leftover seconds are dropped: 3725 gives 1 hour and 125 / 60 = 2, shown as "02".
    return Shown(Tr("ProgressWindow", "%1 小时 %2 分"))
        .arg(whole / 3600)
        .arg(whole % 3600 / 60, 2, 10, QChar(u'0'));
}

} // namespace

TransferMeter::TransferMeter(const TransferSeam& seam) : seam_(seam), started_(seam.Now()) {
    samples_.push_back({started_, {}});
}

void TransferMeter::Record(const TransferCounts& counts) {
    auto now = seam_.Now();
    samples_.push_back({now, counts});
    // Keeps one sample at or before the window's start, so the span covers it.
    while (samples_.size() > 2 && samples_[1].at <= now - kRateWindow)
        samples_.pop_front();
}

QString TransferMeter::CountText() const {
    const TransferCounts& now = samples_.back().counts;
    QString text =
        Shown(Tr("ProgressWindow", "已完成 %1 / %2 个文件")).arg(now.filesDone).arg(now.files);
    // A negative total means unknown: only the bytes done are shown then, and nothing while they
    // are zero.
    if (now.bytes >= 0) {
        // A file that grew while it was copied must not make the total look short.
        std::int64_t total = std::max(now.bytes, now.bytesDone);
        text += Shown(Tr("ProgressWindow", "，%1 / %2 MB"))
                    .arg(Megabytes(now.bytesDone), Megabytes(total));
    } else if (now.bytesDone > 0) {
        text += Shown(Tr("ProgressWindow", "，%1 MB")).arg(Megabytes(now.bytesDone));
    }
    return text;
}

double TransferMeter::SpanSeconds() const {
    return std::chrono::duration<double>(samples_.back().at - samples_.front().at).count();
}

// Measured from started_ as well as across the window, because the first sample may already have
// been trimmed away.
bool TransferMeter::Steady() const {
    return samples_.back().at - started_ >= kSteadyAfter &&
           samples_.back().at - samples_.front().at >= kShortestSpan;
}

QString TransferMeter::RateText() const {
    const TransferCounts& now = samples_.back().counts;
    if (now.cancelled)
        return {};
    if (!Steady())
        return Shown(Tr("ProgressWindow", "正在估算剩余时间…"));
    const TransferCounts& then = samples_.front().counts;
    double span = SpanSeconds();
    // Without any bytes copied, as when files are only renamed, the rate is counted in files
    // instead.
    if (now.bytesDone > 0)
        return BytesRateText(static_cast<double>(now.bytesDone - then.bytesDone) / span);
    return FilesRateText((now.filesDone - then.filesDone) / span);
}

QString TransferMeter::BytesRateText(double bytesPerSecond) const {
    const TransferCounts& now = samples_.back().counts;
    QString text =
        Shown(Tr("ProgressWindow", "%1 MB/秒")).arg(bytesPerSecond / kMegabyte, 0, 'f', 1);
    // No estimate at a zero rate, which would divide by zero, or without a known total. With 30 MB
    // left at 4 MB a second, 7.5 is shown as 8 seconds.
    if (bytesPerSecond > 0 && now.bytes >= 0) {
        double left = static_cast<double>(std::max<std::int64_t>(now.bytes - now.bytesDone, 0));
        text += Shown(Tr("ProgressWindow", "，剩余约 %1")).arg(Duration(left / bytesPerSecond));
    }
    return text;
}

QString TransferMeter::FilesRateText(double filesPerSecond) const {
    const TransferCounts& now = samples_.back().counts;
    // One decimal below ten files a second, none from there on.
    QString text = Shown(Tr("ProgressWindow", "每秒 %1 个文件"))
                       .arg(filesPerSecond, 0, 'f', filesPerSecond < 10 ? 1 : 0);
    if (filesPerSecond > 0)
        text += Shown(Tr("ProgressWindow", "，剩余约 %1"))
                    .arg(Duration((now.files - now.filesDone) / filesPerSecond));
    return text;
}

int TransferMeter::Permille() const {
    const TransferCounts& now = samples_.back().counts;
    // Bytes decide when their total is known and above zero, otherwise files do. 3 of 8 bytes give
    // 375; the cap holds the bar at 1000 when a source grew.
    if (now.bytes > 0)
        return static_cast<int>(std::min<std::int64_t>(now.bytesDone * 1000 / now.bytes, 1000));
    if (now.files > 0)
        return now.filesDone * 1000 / now.files;
    return 0;
}

} // namespace App_ns
