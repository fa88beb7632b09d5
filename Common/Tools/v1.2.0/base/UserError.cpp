#include "base/UserError.h"

#include "platform/Translation.h"

namespace Base_ns {

void UserError_cl::Report(Platform_ns::WindowHandle owner) const {
    // The table's message is shown translated; the remark (a file name) as it is.
    std::u16string text = Platform_ns::Tr("Error", GetMessage().View());
    if (!GetRemark().IsEmpty())
        text += u"\r\n" + GetRemark().Std();
    Platform_ns::ShowMessageBox(owner, text, Platform_ns::Tr("Error", "用户错误"));
}

String_cl UserError_cl::GetDescription() const {
    if (GetRemark().IsEmpty())
        return GetMessage();
    return GetMessage() + u"\r\n" + GetRemark();
}

} // namespace Base_ns
