#include "res/MainDialogTemplate.h"

#include "res/Resource.h"

namespace Resource_ns {

namespace {

using Platform_ns::ControlKind;

constexpr int kNoId = -1;

Platform_ns::DialogTemplate MakeTemplate() {
    return {
        199,
        342,
        u"主界面",
        9,
        {
            {kCloseButton, ControlKind::PushButton, u"关闭", 100, 319, 92, 16},
            {kFileList, ControlKind::ListBox, u"", 7, 40, 185, 225},
            {kOutputPathsButton, ControlKind::PushButton, u"输出路径", 7, 267, 90, 16},
            {kClearButton, ControlKind::PushButton, u"清空", 100, 267, 92, 16},
            {kMakeBatchButton, ControlKind::PushButton, u"生成批处理文件", 100, 301, 92, 16},
            {kMoveButton, ControlKind::PushButton, u"移动", 100, 284, 92, 16},
            {kCopyButton, ControlKind::PushButton, u"复制", 7, 284, 90, 16},
            {kBrowseBaseButton, ControlKind::PushButton, u"...", 177, 17, 15, 12},
            {kLoadPathsButton, ControlKind::PushButton, u"直接载入路径", 7, 301, 90, 16},
            {kVersionButton, ControlKind::PushButton, u"版本", 7, 319, 90, 16},
            {kNoId, ControlKind::StaticText, u"过滤目录", 7, 8, 29, 9},
            {kNoId, ControlKind::StaticText, u"请把文件拖曳到下面：", 7, 31, 185, 9},
            {kBaseDirectoryBox, ControlKind::ComboBox, u"", 7, 17, 170, 329},
        },
    };
}

} // namespace

const Platform_ns::DialogTemplate& MainDialogTemplate() {
    static const Platform_ns::DialogTemplate dialogTemplate = MakeTemplate();
    return dialogTemplate;
}

} // namespace Resource_ns
