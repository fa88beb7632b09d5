#include "platform/qt/DialogUnits.h"

#include <QFontMetrics>

#include <cstdint>

namespace Platform_ns {

namespace {

// number * numerator / denominator rounded to the nearest integer, halves away
// from zero, computed without overflow: the rounding dialog templates rely on.
int MulDiv(int number, int numerator, int denominator) {
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t half = denominator / 2;
    std::int64_t rounded =
        product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(rounded);
}

// The 52 Latin letters, whose average width is the horizontal base unit.
const QString& Alphabet() {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return letters;
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    // The total width of the letters over 52, rounded to the nearest pixel.
    baseX_ = (metrics.horizontalAdvance(Alphabet()) + 26) / 52;
    baseY_ = metrics.height();
}

int DialogUnits::ToPixelsX(int units) const {
    return MulDiv(units, baseX_, 4);
}

int DialogUnits::ToPixelsY(int units) const {
    return MulDiv(units, baseY_, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

} // namespace Platform_ns
