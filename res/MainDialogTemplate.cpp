#include "res/MainDialogTemplate.h"

#include "platform/text/Translation.h"
#include "res/Resource.h"

namespace Resource_ns {

namespace {

using Platform_ns::ControlKind;

constexpr int kNoId = -1;

// The list takes the room a larger window gives; the box above it widens with
// it, and the line under it that tells what it holds; the buttons keep their
// height and order, the two columns under the list sharing the width evenly.
constexpr unsigned kTopLeft = Platform_ns::kAnchorLeft | Platform_ns::kAnchorTop;
constexpr unsigned kStretch = Platform_ns::kAnchorLeft | Platform_ns::kAnchorTop |
                              Platform_ns::kAnchorRight | Platform_ns::kAnchorBottom;
constexpr unsigned kTopStretch =
    Platform_ns::kAnchorLeft | Platform_ns::kAnchorTop | Platform_ns::kAnchorRight;
constexpr unsigned kTopRight = Platform_ns::kAnchorTop | Platform_ns::kAnchorRight;
constexpr unsigned kBottomStretch =
    Platform_ns::kAnchorLeft | Platform_ns::kAnchorRight | Platform_ns::kAnchorBottom;
// The buttons under the list: two columns that share the growth evenly.
constexpr unsigned kBottomLeft =
    Platform_ns::kAnchorLeft | Platform_ns::kAnchorMiddle | Platform_ns::kAnchorBottom;
constexpr unsigned kBottomRight =
    Platform_ns::kAnchorMiddle | Platform_ns::kAnchorRight | Platform_ns::kAnchorBottom;

// What each button does, for the tooltip that tells before it is pressed.
struct ToolTip {
    int id;
    const char16_t* text;
};
const ToolTip kToolTips[] = {
    {kCopyButton,
     PLOVANE_TR_NOOP("MainDialog",
                     "把列表中的文件复制到所选的输出目录，保持它们在基础目录下的路径")},
    {kMoveButton,
     PLOVANE_TR_NOOP("MainDialog",
                     "把列表中的文件移动到所选的输出目录，保持它们在基础目录下的路径")},
    {kMakeBatchButton,
     PLOVANE_TR_NOOP("MainDialog",
                     "把列表写成批处理文件或 Shell 脚本，在基础目录中运行它即可复制这些文件")},
    {kOutputPathsButton,
     PLOVANE_TR_NOOP("MainDialog", "把列表中的路径写入 Result.txt，并在文本查看器中打开")},
    {kLoadPathsButton,
     PLOVANE_TR_NOOP("MainDialog", "从程序旁的 PathInfo.txt 或所选的文本文件载入路径，每行一个")},
    {kClearButton, PLOVANE_TR_NOOP("MainDialog", "清空列表")},
    {kVersionButton, PLOVANE_TR_NOOP("MainDialog", "显示版本信息")},
    {kCloseButton, PLOVANE_TR_NOOP("MainDialog", "关闭窗口")},
    {kBrowseBaseButton, PLOVANE_TR_NOOP("MainDialog", "选择过滤目录")},
};

Platform_ns::DialogTemplate WithToolTips(Platform_ns::DialogTemplate dialogTemplate) {
    for (Platform_ns::ControlTemplate& control : dialogTemplate.controls)
        for (const ToolTip& tip : kToolTips)
            if (control.id == tip.id)
                control.toolTip = tip.text;
    return dialogTemplate;
}

Platform_ns::DialogTemplate MakeTemplate() {
    return WithToolTips({
        199,
        366,
        PLOVANE_TR_NOOP("MainDialog", "主界面"),
        9,
        {
            {kCloseButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "关闭"), 100, 343,
             92, 16, kBottomRight},
            {kFileList, ControlKind::ListBox, u"", 7, 40, 185, 214, kStretch},
            {kListStatus, ControlKind::StatusLine, u"", 7, 256, 185, 10, kBottomStretch},
            {kOnlyChangedBox,
             ControlKind::CheckBox,
             PLOVANE_TR_NOOP("MainDialog", "只复制有变化的文件"),
             7,
             267,
             185,
             10,
             kBottomStretch,
             kNoId,
             {},
             PLOVANE_TR_NOOP("MainDialog", "复制时跳过目标中大小和修改时间都相同的文件")},
            {kVerifyBox,
             ControlKind::CheckBox,
             PLOVANE_TR_NOOP("MainDialog", "复制后校验"),
             7,
             279,
             185,
             10,
             kBottomStretch,
             kNoId,
             {},
             PLOVANE_TR_NOOP("MainDialog", "复制或移动后从磁盘读回每个文件，与源文件比较")},
            {kOutputPathsButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "输出路径"),
             7, 291, 90, 16, kBottomLeft},
            {kClearButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "清空"), 100, 291,
             92, 16, kBottomRight},
            {kMakeBatchButton, ControlKind::PushButton,
             PLOVANE_TR_NOOP("MainDialog", "生成批处理文件"), 100, 325, 92, 16, kBottomRight},
            {kMoveButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "移动"), 100, 308,
             92, 16, kBottomRight},
            {kCopyButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "复制"), 7, 308,
             90, 16, kBottomLeft},
            {kBrowseBaseButton, ControlKind::PushButton, u"...", 177, 17, 15, 12, kTopRight, kNoId,
             PLOVANE_TR_NOOP("MainDialog", "选择过滤目录"),
             PLOVANE_TR_NOOP("MainDialog", "打开文件夹选择窗口，把选中的文件夹填入过滤目录")},
            {kLoadPathsButton, ControlKind::PushButton,
             PLOVANE_TR_NOOP("MainDialog", "直接载入路径"), 7, 325, 90, 16, kBottomLeft},
            {kVersionButton, ControlKind::PushButton, PLOVANE_TR_NOOP("MainDialog", "版本"), 7, 343,
             90, 16, kBottomLeft},
            {kNoId, ControlKind::StaticText, PLOVANE_TR_NOOP("MainDialog", "过滤目录"), 7, 8, 29, 9,
             kTopLeft, kBaseDirectoryBox},
            {kNoId, ControlKind::StaticText, PLOVANE_TR_NOOP("MainDialog", "请把文件拖曳到下面："),
             7, 31, 185, 9, kTopStretch, kFileList},
            {kBaseDirectoryBox, ControlKind::ComboBox, u"", 7, 17, 170, 329, kTopStretch},
        },
        "MainDialog",
        true,
        // Tab and a screen reader go through the controls as the window shows
        // them, not in the order above.
        Platform_ns::ControlOrder::Reading,
    });
}

} // namespace

const Platform_ns::DialogTemplate& MainDialogTemplate() {
    static const Platform_ns::DialogTemplate dialogTemplate = MakeTemplate();
    return dialogTemplate;
}

} // namespace Resource_ns
