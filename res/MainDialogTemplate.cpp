#include "res/MainDialogTemplate.h"

#include "platform/text/Translation.h"
#include "res/Resource.h"

namespace Resource_ns {

namespace {

using Platform_ns::ControlKind;

constexpr int kNoId = -1;

// The list takes the room a larger window gives; the box above it widens with
// it, and the line under it that tells what it holds; the buttons keep their size and order, the
// two columns under the list following its bottom corners.
constexpr unsigned kTopLeft = Platform_ns::kAnchorLeft | Platform_ns::kAnchorTop;
constexpr unsigned kStretch = Platform_ns::kAnchorLeft | Platform_ns::kAnchorTop |
                              Platform_ns::kAnchorRight | Platform_ns::kAnchorBottom;
constexpr unsigned kTopStretch =
    Platform_ns::kAnchorLeft | Platform_ns::kAnchorTop | Platform_ns::kAnchorRight;
constexpr unsigned kTopRight = Platform_ns::kAnchorTop | Platform_ns::kAnchorRight;
constexpr unsigned kBottomStretch =
    Platform_ns::kAnchorLeft | Platform_ns::kAnchorRight | Platform_ns::kAnchorBottom;
constexpr unsigned kBottomLeft = Platform_ns::kAnchorLeft | Platform_ns::kAnchorBottom;
constexpr unsigned kBottomRight = Platform_ns::kAnchorRight | Platform_ns::kAnchorBottom;

Platform_ns::DialogTemplate MakeTemplate() {
    return {
        199,
        342,
        PLOVANE_TR_NOOP("MainDialog", "主界面"),
        9,
        {
            {kCloseButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "关闭"), 100, 319,
             92, 16, kBottomRight},
            {kFileList, ControlKind::ListBox, u"", 7, 40, 185, 214, kStretch},
            {kListStatus, ControlKind::StatusLine, u"", 7, 256, 185, 10, kBottomStretch},
            {kOutputPathsButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "输出路径"),
             7, 267, 90, 16, kBottomLeft},
            {kClearButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "清空"), 100, 267,
             92, 16, kBottomRight},
            {kMakeBatchButton, ControlKind::PushButton,
             PLOVANE_TR_NOOP("MainDialog", "生成批处理文件"), 100, 301, 92, 16, kBottomRight},
            {kMoveButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "移动"), 100, 284,
             92, 16, kBottomRight},
            {kCopyButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "复制"), 7, 284,
             90, 16, kBottomLeft},
            {kBrowseBaseButton, ControlKind::PushButton, u"...", 177, 17, 15, 12, kTopRight, kNoId,
             PLOVANE_TR_NOOP("MainDialog", "选择过滤目录"),
             PLOVANE_TR_NOOP("MainDialog", "打开文件夹选择窗口，把选中的文件夹填入过滤目录")},
            {kLoadPathsButton, ControlKind::PushButton,
             PLOVANE_TR_NOOP("MainDialog", "直接载入路径"), 7, 301, 90, 16, kBottomLeft},
            {kVersionButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "版本"), 7, 319,
             90, 16, kBottomLeft},
            {kNoId, ControlKind::StaticText, PLOVANE_TR_NOOP("MainDialog", "过滤目录"), 7, 8, 29, 9,
             kTopLeft, kBaseDirectoryBox},
            {kNoId, ControlKind::StaticText, PLOVANE_TR_NOOP("MainDialog", "请把文件拖曳到下面："),
             7, 31, 185, 9, kTopLeft, kFileList},
            {kBaseDirectoryBox, ControlKind::ComboBox, u"", 7, 17, 170, 329, kTopStretch},
        },
        "MainDialog",
        true,
        // Tab and a screen reader go through the controls as the window shows
        // them, not in the order above.
        Platform_ns::ControlOrder::Reading,
    };
}

} // namespace

const Platform_ns::DialogTemplate& MainDialogTemplate() {
    static const Platform_ns::DialogTemplate dialogTemplate = MakeTemplate();
    return dialogTemplate;
}

} // namespace Resource_ns
