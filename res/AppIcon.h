#pragma once
#include <QIcon>

namespace Resource_ns {

// Icon 128, the application's icon, in every size it is drawn in.
QIcon AppIcon();

} // namespace Resource_ns
