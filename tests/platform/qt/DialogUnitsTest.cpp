/*
 * Checks the conversion of dialog units to pixels, x as units * base / 4 and y as units * base /
 * 8, and how the two base units are taken from a font. The conversion tests pass fixed base units,
 * so their results don't depend on installed fonts. The font tests compare against live metrics
 * instead and need a running QApplication.
 */
#include "platform/qt/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

using Platform_ns::DialogUnits;

// Both pixel columns agree in every row because 7/4 and 14/8 are the same factor, 1.75.
struct ConversionCase {
    const char* name;
    int units;
    int pixelsX; // with a horizontal base unit of 7
    int pixelsY; // with a vertical base unit of 14
};

// Products that fall on a half are rounded away from zero.
const ConversionCase kConversionCases[] = {
    {"zero", 0, 0, 0},
    {"one unit", 1, 2, 2},           // 1.75 and 1.75
    {"x exact half", 2, 4, 4},       // 3.5 -> 4, 3.5 -> 4
    {"dialog width", 199, 348, 348}, // 348.25, 348.25
    {"dialog height", 342, 599, 599},
    {"button width", 92, 161, 161},
    {"button height", 16, 28, 28},
    {"label height", 9, 16, 16},       // 15.75
    {"half rounds up", 6, 11, 11},     // 10.5 -> 11, 10.5 -> 11
    {"negative", -3, -5, -5},          // -5.25
    {"negative half", -2, -4, -4},     // -3.5 -> -4
    {"large", 100000, 175000, 175000}, // no overflow on the way
};

TEST(DialogUnitsTest, ConvertsWithWindowsRounding) {
    DialogUnits units(7, 14);
    for (const ConversionCase& c : kConversionCases) {
        EXPECT_EQ(units.ToPixelsX(c.units), c.pixelsX) << c.name;
        EXPECT_EQ(units.ToPixelsY(c.units), c.pixelsY) << c.name;
    }
}

TEST(DialogUnitsTest, RectangleConvertsEachFieldOnItsOwn) {
    // Here the factors differ, 1.5 across and 1.625 down, so a field converted along the wrong
    // axis shows up.
    DialogUnits units(6, 13);
    // x 7*6/4 = 10.5 -> 11; y 40*13/8 = 65; w 185*6/4 = 277.5 -> 278; h 225*13/8 = 365.6 -> 366
    EXPECT_EQ(units.ToPixels(7, 40, 185, 225), QRect(11, 65, 278, 366));
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheFont) {
    QFont font = QApplication::font();
    font.setPointSize(9);
    QFontMetrics metrics(font);
    DialogUnits units(font);
    // Rounding moves the average by at most half a pixel, which over 52 letters makes 26: a sum of
    // 380 gives 7, and 7 * 52 = 364 is 16 off.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average letter width, rounded to the nearest pixel.
    EXPECT_LE(std::abs(units.BaseUnitX() * 52 - letters), 26) << "letters " << letters;
    // The tolerance above would accept 0 for a sum of 26 or less.
    EXPECT_GT(units.BaseUnitX(), 0);
    EXPECT_EQ(units.BaseUnitY(), metrics.height());
}

TEST(DialogUnitsTest, LargerFontGivesLargerUnits) {
    QFont small = QApplication::font();
    small.setPointSize(9);
    // Copied after the size is set, so the two fonts differ in size alone.
    QFont large = small;
    large.setPointSize(18);
    DialogUnits smallUnits(small);
    DialogUnits largeUnits(large);
    EXPECT_GT(largeUnits.BaseUnitX(), smallUnits.BaseUnitX());
    EXPECT_GT(largeUnits.BaseUnitY(), smallUnits.BaseUnitY());
}

} // namespace
