#include "base/UserError.h"

namespace Base_ns {

void UserError_cl::Report(Platform_ns::WindowHandle owner) const {
    Platform_ns::ShowMessageBox(owner, GetDescription().Std(), u"用户错误");
}

String_cl UserError_cl::GetDescription() const {
    if (GetRemark().IsEmpty())
        return GetMessage();
    return GetMessage() + u"\r\n" + GetRemark();
}

} // namespace Base_ns
