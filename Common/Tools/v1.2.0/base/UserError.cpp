#include "base/UserError.h"

#include "platform/text/Translation.h"

namespace Base_ns {

void UserError_cl::Report(Platform_ns::WindowHandle owner) const {
    Platform_ns::ShowMessageBox(owner, BoxText(), Platform_ns::Tr("Error", "用户错误"));
}

std::u16string UserError_cl::BoxText() const {
    // The table's message is shown translated; the remark (a file name) as it is.
    std::u16string text = Platform_ns::Tr("Error", GetMessage().View());
    if (!GetRemark().IsEmpty())
        text += u"\r\n" + GetRemark().Std();
    return text;
}

String_cl UserError_cl::GetDescription() const {
    if (GetRemark().IsEmpty())
        return GetMessage();
    return GetMessage() + u"\r\n" + GetRemark();
}

} // namespace Base_ns
