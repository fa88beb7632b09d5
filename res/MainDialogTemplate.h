#pragma once
#include "platform/qt/DialogTemplate.h"

namespace Resource_ns {

// Template 102: the main dialog, 199 x 342 dialog units, its controls in tab order.
const Platform_ns::DialogTemplate& MainDialogTemplate();

} // namespace Resource_ns
