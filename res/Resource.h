#pragma once
// Identifiers of the main dialog's controls.

namespace Resource_ns {

// The program's English texts, built into it from translations/plovane_en.ts.
inline constexpr char kEnglishTranslation[] = ":/translations/plovane_en.qm";

constexpr int kCloseButton = 2; // the dialog's cancel command
constexpr int kOutputPathsButton = 3;
constexpr int kClearButton = 4;
constexpr int kMakeBatchButton = 5;
constexpr int kMoveButton = 6;
constexpr int kCopyButton = 7;
constexpr int kLoadPathsButton = 8;
constexpr int kVersionButton = 9;
// The choices beside 复制 and 移动: only changed files, verify after copying.
constexpr int kOnlyChangedBox = 10;
constexpr int kVerifyBox = 11;
constexpr int kFileList = 1000;
constexpr int kBaseDirectoryBox = 1001;
constexpr int kBrowseBaseButton = 1002;
// The line under the list: what it holds, and the offer of the kept list.
constexpr int kListStatus = 1003;

} // namespace Resource_ns
