/*
 * Builds the message text from the entries in the order they were added. Each line break is put
 * before its line, so the text ends without one.
 */
#include "app/transfer/PassedOverList.h"

#include "platform/text/Translation.h"

namespace App_ns {

using Platform_ns::FillIn;
using Platform_ns::Tr;

String_cl PassedOverList::Summary(std::u16string_view header,
                                  std::u16string_view afterHeader) const {
    int count = static_cast<int>(entries_.size());
    String_cl text(FillIn(header, {String_cl(count).Std()}));
    if (!afterHeader.empty())
        text += String_cl(u"\r\n") + String_cl(std::u16string(afterHeader));
    for (int index = 0; index < count && index < kSummaryLimit; ++index) {
        text += u"\r\n";
        text += String_cl(FillIn(Tr("FileTransfer", "%1（%2）"),
                                 {entries_[index].text.Std(), entries_[index].reason.Std()}));
    }
    // The rest are only counted: with 23 entries, 20 are listed and this line says 3.
    if (count > kSummaryLimit) {
        text += u"\r\n";
        text += String_cl(FillIn(Tr("FileTransfer", "……另有 %1 个未列出。"),
                                 {String_cl(count - kSummaryLimit).Std()}));
    }
    return text;
}

} // namespace App_ns
