#pragma once
// How a command that writes the list somewhere (复制, 移动, 保存为压缩包…,
// 生成批处理文件 and its shell script) ends, in the words the user reads. A
// command that did all it was asked says so in the line under the list, with
// where it went; one that did less, or was cancelled, says so in a report: a
// title telling what happened, a first line counting what arrived and what did
// not, the first few names (long ones shortened in the middle), and every name
// whole in the report's details.
#include "app/transfer/PassedOverList.h"
#include "platform/desktop/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace App_ns {

class CommandEnding {
public:
    enum class Command { Copy, Move, Archive, BatchFile, ShellScript };
    enum class State { Done, Partly, Cancelled };

    // arrived: the files (paths, for a script) that reached the destination;
    // bytes: their size, -1 when not told; destination: the output folder or
    // the file written; notDone: every name that did not arrive, with why.
    CommandEnding(Command command, std::size_t arrived, std::int64_t bytes,
                  std::u16string destination, PassedOverList notDone, bool cancelled);

    // With only changed files: how many were found up to date, told beside
    // what arrived.
    void SetUpToDate(std::size_t count) { upToDate_ = count; }

    State GetState() const;
    // Whether the report is what the user is shown, rather than the line.
    bool NeedsReport() const { return GetState() != State::Done; }

    std::u16string Title() const;
    // "已复制 830 个，未复制 29,170 个".
    std::u16string FirstLine() const;
    Platform_ns::Report MakeReport() const;
    // The line under the list: "已复制 3 个文件（1.2 GB）到 /media/stick/out".
    std::u16string SuccessLine() const;
    // The folder the line's "打开" opens: the output folder, or the one that
    // holds the file written.
    std::u16string FolderToOpen() const;

    // The names shown in the report's text; the rest are in its details only.
    static constexpr int kNamesInText = 5;
    // Longer names are shortened in the middle in the report's text.
    static constexpr std::size_t kLongestNameInText = 60;
    // name with its middle replaced by "…" when longer than most characters,
    // never splitting a character.
    static std::u16string ElidedInMiddle(std::u16string_view name, std::size_t most);

private:
    std::u16string ArrivedPiece() const;
    std::u16string NotDonePiece() const;
    std::u16string TextWithNames() const;
    std::u16string Details() const;

    Command command_;
    std::size_t arrived_;
    std::int64_t bytes_;
    std::u16string destination_;
    PassedOverList notDone_;
    bool cancelled_;
    std::optional<std::size_t> upToDate_;
};

} // namespace App_ns
