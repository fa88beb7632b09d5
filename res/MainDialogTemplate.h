#pragma once
#include "platform/qt/DialogTemplate.h"

namespace Resource_ns {

// Template 102: the main dialog, 199 x 342 dialog units, its controls in
// template order; the window makes them, and Tab visits them, as they are
// placed: top to bottom, left to right.
const Platform_ns::DialogTemplate& MainDialogTemplate();

} // namespace Resource_ns
