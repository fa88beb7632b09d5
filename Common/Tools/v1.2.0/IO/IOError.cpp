#include "IO/IOError.h"

#include "IO/FailureWords.h"
#include "platform/text/Translation.h"

namespace IO_ns {

using Base_ns::String_cl;

String_cl IOError_cl::GetDescription() const {
    if (error_ == 0)
        return UserError_cl::GetDescription();
    return String_cl(FilledIn(GetMessage().View()));
}

std::u16string IOError_cl::BoxText() const {
    if (error_ == 0)
        return UserError_cl::BoxText();
    return FilledIn(Platform_ns::Tr("Error", GetMessage().View()));
}

std::u16string IOError_cl::FilledIn(std::u16string_view pattern) const {
    // The reason is put into words only now, where the error is shown: an error
    // raised on a worker thread carries its number and nothing translated.
    return Platform_ns::FillIn(pattern, {GetRemark().View(), FailureWords::Of(error_, side_)});
}

} // namespace IO_ns
