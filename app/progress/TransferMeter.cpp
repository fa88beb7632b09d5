/*
 * Turns a short history of counters into the progress window's texts and bar position. Record adds
 * a timed sample and drops those too old for the rate window. The counts and the bar come from the
 * newest sample alone, while the rate is the difference between the oldest and the newest divided
 * by the time between them.
 */
#include "app/progress/TransferMeter.h"

#include "platform/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace App_ns {

namespace {

using Platform_ns::Tr;

QString Shown(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// The pattern filled in the program's one way (FillIn), with Qt's numbers.
QString Filled(std::u16string_view pattern, std::initializer_list<QString> arguments) {
    std::vector<std::u16string> texts;
    for (const QString& argument : arguments)
        texts.push_back(argument.toStdU16String());
    // The views are taken only once texts is complete: a push_back that moves the strings would
    // leave earlier views dangling.
    std::vector<std::u16string_view> views(texts.begin(), texts.end());
    return Shown(Platform_ns::FillIn(pattern, views));
}

QString Number(long long value) {
    return QString::number(value);
}

// Two digits at least: the minutes and seconds of "3 分 05 秒".
QString TwoDigits(long long value) {
    return QString::number(value).rightJustified(2, u'0');
}

constexpr double kMegabyte = 1024.0 * 1024.0;

QString Megabytes(std::int64_t bytes) {
    return QString::number(static_cast<double>(bytes) / kMegabyte, 'f', 1);
}

// "45 秒", "3 分 05 秒", "1 小时 02 分".
QString Duration(double seconds) {
    // Rounding up comes before the unit is chosen, so 59.2 seconds becomes 60 and reads "1 分 00
    // 秒", and 0.2 seconds still reads "1 秒". 3725 seconds gives 1 hour and 125 / 60 = 2 minutes.
    auto whole = static_cast<long long>(std::ceil(seconds));
    if (whole < 60)
        return Filled(Tr("ProgressWindow", "%1 秒"), {Number(whole)});
    if (whole < 3600)
        return Filled(Tr("ProgressWindow", "%1 分 %2 秒"),
                      {Number(whole / 60), TwoDigits(whole % 60)});
    return Filled(Tr("ProgressWindow", "%1 小时 %2 分"),
                  {Number(whole / 3600), TwoDigits(whole % 3600 / 60)});
}

} // namespace

TransferMeter::TransferMeter(const TransferSeam& seam) : seam_(seam), started_(seam.Now()) {
    // A zero sample at the start lets every reader use front() and back() before the first Record,
    // and gives the first rates a base.
    samples_.push_back({started_, {}});
}

void TransferMeter::Record(const TransferCounts& counts) {
    auto now = seam_.Now();
    // With samples at 1.9, 2.0 and 2.1 seconds and now at 5.0, the one at 1.9 goes and 2.0 becomes
    // the base of a full three-second span.
    samples_.push_back({now, counts});
    // Keeps one sample at or before the window's start, so the span covers it.
    while (samples_.size() > 2 && samples_[1].at <= now - kRateWindow)
        samples_.pop_front();
}

QString TransferMeter::CountText() const {
    const TransferCounts& now = samples_.back().counts;
    QString text = Filled(Tr("ProgressWindow", "已完成 %1 / %2 个文件"),
                          {Number(now.filesDone), Number(now.files)});
    if (now.bytes >= 0) {
        // A file that grew while it was copied must not make the total look short.
        std::int64_t total = std::max(now.bytes, now.bytesDone);
        text += Filled(Tr("ProgressWindow", "，%1 / %2 MB"),
                       {Megabytes(now.bytesDone), Megabytes(total)});
    } else if (now.bytesDone > 0) {
        text += Filled(Tr("ProgressWindow", "，%1 MB"), {Megabytes(now.bytesDone)});
    }
    return text;
}

double TransferMeter::SpanSeconds() const {
    return std::chrono::duration<double>(samples_.back().at - samples_.front().at).count();
}

bool TransferMeter::Steady() const {
    // Both conditions are needed before a rate is shown; the second also keeps RateText from
    // dividing by a zero span.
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
    // Work that has written no bytes so far, such as a move by renaming, is measured in files
    // instead.
    if (now.bytesDone > 0)
        return BytesRateText(static_cast<double>(now.bytesDone - then.bytesDone) / span);
    return FilesRateText((now.filesDone - then.filesDone) / span);
}

QString TransferMeter::BytesRateText(double bytesPerSecond) const {
    const TransferCounts& now = samples_.back().counts;
    QString text = Filled(Tr("ProgressWindow", "%1 MB/秒"),
                          {QString::number(bytesPerSecond / kMegabyte, 'f', 1)});
    // A zero rate would divide by zero, and an unknown total leaves nothing to subtract from;
    // either way only the rate is shown. Bytes done beyond the total count as nothing left.
    if (bytesPerSecond > 0 && now.bytes >= 0) {
        double left = static_cast<double>(std::max<std::int64_t>(now.bytes - now.bytesDone, 0));
        text += Filled(Tr("ProgressWindow", "，剩余约 %1"), {Duration(left / bytesPerSecond)});
    }
    return text;
}

QString TransferMeter::FilesRateText(double filesPerSecond) const {
    const TransferCounts& now = samples_.back().counts;
    // Slow rates keep one decimal, so 0.4 files a second does not read as 0.
    QString text = Filled(Tr("ProgressWindow", "每秒 %1 个文件"),
                          {QString::number(filesPerSecond, 'f', filesPerSecond < 10 ? 1 : 0)});
    if (filesPerSecond > 0)
        text += Filled(Tr("ProgressWindow", "，剩余约 %1"),
                       {Duration((now.files - now.filesDone) / filesPerSecond)});
    return text;
}

int TransferMeter::Permille() const {
    const TransferCounts& now = samples_.back().counts;
    // Capped because a file that grew can push the bytes done past the total: 1200 of 1000 gives
    // 1000, not 1200. A total of zero bytes falls through to the file counts.
    if (now.bytes > 0)
        return static_cast<int>(std::min<std::int64_t>(now.bytesDone * 1000 / now.bytes, 1000));
    if (now.files > 0)
        return now.filesDone * 1000 / now.files;
    return 0;
}

} // namespace App_ns
