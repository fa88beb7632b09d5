// Counts the light pixels of a picture: a dialog's face and its list are light,
// the compositor's background is not. Prints the count.
//   plovane-light-pixels PICTURE
#include <QImage>

#include <cstdio>

namespace {

constexpr int kLightLevel = 225;

bool IsLight(QRgb pixel) {
    return qRed(pixel) >= kLightLevel && qGreen(pixel) >= kLightLevel &&
           qBlue(pixel) >= kLightLevel;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plovane-light-pixels PICTURE\n");
        return 2;
    }
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    picture = picture.convertToFormat(QImage::Format_RGB32);
    long long light = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            light += IsLight(row[x]) ? 1 : 0;
    }
    std::printf("%lld\n", light);
    return 0;
}
