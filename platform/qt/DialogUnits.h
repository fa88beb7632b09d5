#pragma once
// Converts dialog units to pixels as Windows does: one horizontal unit is the
// average width of the 52 Latin letters of the dialog font divided by 4, one
// vertical unit is the font height divided by 8.
#include <QFont>
#include <QRect>

namespace Platform_ns {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // Base units given in pixels: the average letter width and the font height.
    DialogUnits(int baseUnitX, int baseUnitY) : baseX_(baseUnitX), baseY_(baseUnitY) {}

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(int x, int y, int width, int height) const;

    int BaseUnitX() const { return baseX_; }
    int BaseUnitY() const { return baseY_; }

private:
    int baseX_; // average letter width in pixels
    int baseY_; // font height in pixels
};

} // namespace Platform_ns
