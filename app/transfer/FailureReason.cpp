#include "app/transfer/FailureReason.h"

#include "IO/FailureWords.h"
#include "app/list/EntryNames.h"
#include "platform/text/Translation.h"

namespace App_ns {

using Platform_ns::Tr;

String_cl FailureReason::Text() const {
    switch (kind_) {
    case Kind::TwoDots:
        return ReasonTwoDots();
    case Kind::EmptyName:
        return ReasonEmptyName();
    case Kind::NoBaseFolder:
        return String_cl(Tr("FileTransfer", "没有基础目录"));
    case Kind::Cancelled:
        return String_cl(Tr("FileTransfer", "已取消，未处理"));
    case Kind::OutputFolderInside:
        return String_cl(Tr("FileTransfer", "是输出目录，未复制进自身"));
    case Kind::SpecialFile:
        return String_cl(Tr("FileTransfer", "不是普通文件（管道、套接字或设备）"));
    case Kind::BackslashInZip:
        return String_cl(
            Tr("FileTransfer", "名称中含有反斜杠，解压 zip 时会被当作目录分隔符，落到别的路径"));
    case Kind::System:
        break;
    }
    return String_cl(IO_ns::FailureWords::Of(error_, side_));
}

} // namespace App_ns
