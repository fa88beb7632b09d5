/*
 * Gathers one icon from built-in PNG images, each registered under its pixel size.
 */
#include "res/AppIcon.h"

namespace Resource_ns {

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/icons/plovane-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace Resource_ns
