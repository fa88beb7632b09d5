<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ArchiveWriter</name>
    <message>
        <source>它就是列表中的“%1”，会被压缩包替换</source>
        <translation>it is the listed “%1”, which the archive would replace</translation>
    </message>
    <message>
        <source>它位于列表中的文件夹“%1”里，压缩包会收入自身</source>
        <translation>it lies in the listed folder “%1”, so the archive would hold itself</translation>
    </message>
    <message>
        <source>源文件“%1”：%2</source>
        <translation>source file “%1”: %2</translation>
    </message>
</context>
<context>
    <name>CTrevixDlg</name>
    <message>
        <source>请设置基础目录：</source>
        <translation>Choose the base folder</translation>
    </message>
    <message>
        <source>请设置输出目录：</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>路径信息文件 (*.txt)|*.txt|</source>
        <translation>Path list files (*.txt)|*.txt|</translation>
    </message>
    <message>
        <source>批处理文件 (*.bat)|*.bat|Shell 脚本 (*.sh)|*.sh|</source>
        <translation>Batch files (*.bat)|*.bat|Shell scripts (*.sh)|*.sh|</translation>
    </message>
    <message>
        <source>从列表中删除</source>
        <translation>Remove from the list</translation>
    </message>
    <message>
        <source>添加文件…</source>
        <translation>Add files…</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>Add folder…</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open containing folder</translation>
    </message>
    <message>
        <source>复制路径</source>
        <translation>Copy path</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add folder</translation>
    </message>
    <message>
        <source>保存为压缩包…</source>
        <translation>Save as archive…</translation>
    </message>
    <message>
        <source>ZIP 压缩包 (*.zip)|*.zip|tar.gz 压缩包 (*.tar.gz)|*.tar.gz|tar.xz 压缩包 (*.tar.xz)|*.tar.xz|tar.zst 压缩包 (*.tar.zst)|*.tar.zst|</source>
        <translation>ZIP archive (*.zip)|*.zip|tar.gz archive (*.tar.gz)|*.tar.gz|tar.xz archive (*.tar.xz)|*.tar.xz|tar.zst archive (*.tar.zst)|*.tar.zst|</translation>
    </message>
    <message>
        <source>未能写入压缩包“%1”：%2</source>
        <translation>The archive “%1” could not be written: %2</translation>
    </message>
    <message>
        <source>以下路径不存在，未加入列表：</source>
        <translation>These paths do not exist and were not added to the list:</translation>
    </message>
    <message>
        <source>%1制作</source>
        <translation>Made by %1</translation>
    </message>
    <message>
        <source>“%1”不在任何 Git 仓库中，未添加任何文件。</source>
        <translation>“%1” is not inside any Git repository; no files were added.</translation>
    </message>
    <message>
        <source>“%1”是没有工作目录的裸仓库，未添加任何文件。</source>
        <translation>“%1” is a bare repository without a working tree; no files were added.</translation>
    </message>
    <message>
        <source>“%1”不是一个提交，未添加任何文件。</source>
        <translation>“%1” is not a commit; no files were added.</translation>
    </message>
    <message>
        <source>未能读取 Git 仓库“%1”：%2</source>
        <translation>Could not read the Git repository “%1”: %2</translation>
    </message>
    <message>
        <source>添加 Git 改动…</source>
        <translation>Add Git changes…</translation>
    </message>
    <message>
        <source>添加有改动的文件…</source>
        <translation>Add files changed since…</translation>
    </message>
    <message numerus="yes">
        <source>有 %1 个改动未加入列表：</source>
        <translation>
            <numerusform>%1 change was not added to the list:</numerusform>
            <numerusform>%1 changes were not added to the list:</numerusform>
        </translation>
    </message>
    <message>
        <source>未能打开文件夹“%1”：%2</source>
        <translation>Could not open the folder “%1”: %2</translation>
    </message>
    <message>
        <source>已删除，未添加</source>
        <translation>deleted, not added</translation>
    </message>
    <message>
        <source>子模块，未添加</source>
        <translation>submodule, not added</translation>
    </message>
    <message>
        <source>磁盘上没有，未添加</source>
        <translation>not on disk, not added</translation>
    </message>
    <message numerus="yes">
        <source>有 %1 个文件夹无法读取，其中的文件未加入列表。</source>
        <translation>
            <numerusform>%1 folder could not be read; the files in it were not added to the list.</numerusform>
            <numerusform>%1 folders could not be read; the files in them were not added to the list.</numerusform>
        </translation>
    </message>
    <message>
        <source>已取消保存压缩包，未写入任何文件</source>
        <translation>Archive cancelled; nothing was written</translation>
    </message>
    <message>
        <source>未能保存压缩包</source>
        <translation>Archive not saved</translation>
    </message>
</context>
<context>
    <name>ChangedSinceDialog</name>
    <message>
        <source>请选择文件夹：</source>
        <translation>Choose the folder</translation>
    </message>
    <message>
        <source>添加有改动的文件</source>
        <translation>Add changed files</translation>
    </message>
    <message>
        <source>文件夹：</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>修改时间晚于：</source>
        <translation>Modified after:</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose the folder</translation>
    </message>
    <message>
        <source>默认是上次从该基础目录复制或移动的时间。</source>
        <translation>By default, the time of the last copy or move from this base folder.</translation>
    </message>
    <message>
        <source>尚未从该基础目录复制或移动过。</source>
        <translation>Nothing has been copied or moved from this base folder yet.</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CommandEnding</name>
    <message>
        <source>已取消复制</source>
        <translation>Copy cancelled</translation>
    </message>
    <message>
        <source>复制未全部完成</source>
        <translation>Not everything was copied</translation>
    </message>
    <message>
        <source>已取消移动</source>
        <translation>Move cancelled</translation>
    </message>
    <message>
        <source>移动未全部完成</source>
        <translation>Not everything was moved</translation>
    </message>
    <message>
        <source>已取消保存压缩包</source>
        <translation>Archive cancelled</translation>
    </message>
    <message>
        <source>压缩包未包含全部文件</source>
        <translation>Not every file went into the archive</translation>
    </message>
    <message>
        <source>批处理文件未包含全部路径</source>
        <translation>Not every path went into the batch file</translation>
    </message>
    <message>
        <source>脚本未包含全部路径</source>
        <translation>Not every path went into the script</translation>
    </message>
    <message numerus="yes">
        <source>已复制 %1 个</source>
        <translation>
            <numerusform>Copied %1 file</numerusform>
            <numerusform>Copied %1 files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移动 %1 个</source>
        <translation>
            <numerusform>Moved %1 file</numerusform>
            <numerusform>Moved %1 files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已存入 %1 个</source>
        <translation>
            <numerusform>Stored %1 file</numerusform>
            <numerusform>Stored %1 files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已写入 %1 个路径</source>
        <translation>
            <numerusform>Wrote %1 path</numerusform>
            <numerusform>Wrote %1 paths</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>未复制 %1 个</source>
        <translation>
            <numerusform>%1 not copied</numerusform>
            <numerusform>%1 not copied</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>未移动 %1 个</source>
        <translation>
            <numerusform>%1 not moved</numerusform>
            <numerusform>%1 not moved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>未存入 %1 个</source>
        <translation>
            <numerusform>%1 not stored</numerusform>
            <numerusform>%1 not stored</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>未写入 %1 个</source>
        <translation>
            <numerusform>%1 not written</numerusform>
            <numerusform>%1 not written</numerusform>
        </translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>……另有 %1 个，见详细信息。</source>
        <translation>
            <numerusform>…and %1 more, shown in the details.</numerusform>
            <numerusform>…and %1 more, shown in the details.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已复制 %1 个文件</source>
        <translation>
            <numerusform>Copied %1 file</numerusform>
            <numerusform>Copied %1 files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已复制 %1 个文件（%2）</source>
        <translation>
            <numerusform>Copied %1 file (%2)</numerusform>
            <numerusform>Copied %1 files (%2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已移动 %1 个文件</source>
        <translation>
            <numerusform>Moved %1 file</numerusform>
            <numerusform>Moved %1 files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已存入 %1 个文件</source>
        <translation>
            <numerusform>Archived %1 file</numerusform>
            <numerusform>Archived %1 files</numerusform>
        </translation>
    </message>
    <message>
        <source>%1到 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 个已是最新</source>
        <translation>
            <numerusform>%1 already up to date</numerusform>
            <numerusform>%1 already up to date</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，%1 个文件已是最新</source>
        <translation>
            <numerusform>; %1 file already up to date</numerusform>
            <numerusform>; %1 files already up to date</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>显示此帮助并退出</source>
        <translation>show this help and exit</translation>
    </message>
    <message>
        <source>显示版本并退出</source>
        <translation>show the version and exit</translation>
    </message>
    <message>
        <source>其后的参数都是文件，即使以 - 开头</source>
        <translation>treat every later argument as a file, even one that starts with -</translation>
    </message>
    <message>
        <source>用法：%1 [选项]… [文件]…</source>
        <translation>Usage: %1 [OPTION]... [FILE]...</translation>
    </message>
    <message>
        <source>把文件列入窗口的列表；本桌面会话已有窗口时，交给那个窗口。</source>
        <translation>Adds the files to the window&apos;s list; if this desktop session already has a window, hands them to that window.</translation>
    </message>
    <message>
        <source>不存在的路径不加入列表，而在一个提示框中列出。列表随时保存在 $XDG_STATE_HOME/Plovane/ 中，下次启动时可以恢复。</source>
        <translation>Paths that do not exist are not added; one message box names them all. The list is saved in $XDG_STATE_HOME/Plovane/ whenever it changes and can be restored at the next start.</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>打开窗口时加入 FOLDER（默认为当前文件夹）所在 Git 仓库的改动：未提交的改动，或给出 REF 时自该提交以来的改动</source>
        <translation>open the window with the changes in the Git repository that holds FOLDER (default: the current folder): the uncommitted ones, or, with REF, those since that commit</translation>
    </message>
    <message>
        <source>未知选项“%1”。</source>
        <translation>Unknown option &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>EntryNames</name>
    <message>
        <source>路径含有“..”</source>
        <translation>path contains “..”</translation>
    </message>
    <message>
        <source>名称含有双引号</source>
        <translation>name contains a double quote</translation>
    </message>
    <message>
        <source>名称含有换行符或其他控制字符</source>
        <translation>name contains a line break or another control character</translation>
    </message>
    <message>
        <source>名称含有不是 UTF-8 的字节</source>
        <translation>name contains bytes that are not UTF-8</translation>
    </message>
    <message>
        <source>名称含有代码页 %1 中没有的字符</source>
        <translation>name contains a character that code page %1 lacks</translation>
    </message>
    <message>
        <source>名称为空</source>
        <translation>empty name</translation>
    </message>
    <message>
        <source>名称以反斜杠结尾</source>
        <translation>name ends in a backslash</translation>
    </message>
    <message>
        <source>名称含有反斜杠</source>
        <translation>name holds a backslash</translation>
    </message>
</context>
<context>
    <name>Error</name>
    <message>
        <source>用户错误</source>
        <translation>User error</translation>
    </message>
    <message>
        <source>没有足够的空间写。</source>
        <translation>Not enough space to write.</translation>
    </message>
    <message>
        <source>出现严重错误，详细信息请看日志。</source>
        <translation>A serious error occurred; see the log for details.</translation>
    </message>
    <message>
        <source>系统错误</source>
        <translation>System error</translation>
    </message>
    <message>
        <source>无法进入基础目录。</source>
        <translation>The base folder cannot be entered.</translation>
    </message>
    <message>
        <source>未能在“%1”中创建文件夹：%2</source>
        <translation>Could not create a folder in “%1”: %2</translation>
    </message>
    <message>
        <source>未能写入文件“%1”：%2</source>
        <translation>The file “%1” could not be written: %2</translation>
    </message>
    <message>
        <source>出现严重错误，且未能写入日志。详细信息：</source>
        <translation>A serious error occurred, and no log could be written. The details:</translation>
    </message>
    <message>
        <source>未能打开文件“%1”：%2</source>
        <translation>The file “%1” could not be opened: %2</translation>
    </message>
    <message>
        <source>未能创建文件“%1”：%2</source>
        <translation>The file “%1” could not be created: %2</translation>
    </message>
    <message>
        <source>无法打开输出目录。</source>
        <translation>The output folder cannot be opened.</translation>
    </message>
</context>
<context>
    <name>FileListBox</name>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>链接</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>不存在</source>
        <translation>Missing</translation>
    </message>
    <message>
        <source>大小：%1</source>
        <translation>Size: %1</translation>
    </message>
    <message>
        <source>修改时间：%1</source>
        <translation>Modified: %1</translation>
    </message>
</context>
<context>
    <name>FileSystem</name>
    <message>
        <source>目标已存在</source>
        <translation>the destination exists</translation>
    </message>
    <message>
        <source>源文件不存在</source>
        <translation>the source file does not exist</translation>
    </message>
    <message>
        <source>目标文件夹不存在</source>
        <translation>the destination folder does not exist</translation>
    </message>
    <message>
        <source>权限不足</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>not enough disk space</translation>
    </message>
    <message>
        <source>是一个目录</source>
        <translation>is a folder</translation>
    </message>
    <message>
        <source>不能跨文件系统移动目录</source>
        <translation>a folder cannot be moved to another file system</translation>
    </message>
    <message>
        <source>目标文件只读</source>
        <translation>destination file is read-only</translation>
    </message>
    <message>
        <source>输出目录中有符号链接</source>
        <translation>symbolic link inside the output folder</translation>
    </message>
    <message>
        <source>超出磁盘配额</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>文件系统只读</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>文件太大，目标文件系统无法存放</source>
        <translation>the file is too large for the destination&apos;s file system</translation>
    </message>
    <message>
        <source>名称太长</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>参数无效</source>
        <translation>invalid argument</translation>
    </message>
    <message>
        <source>目标文件系统不允许此文件名</source>
        <translation>the destination&apos;s file system does not allow this name</translation>
    </message>
    <message>
        <source>磁盘读写出错</source>
        <translation>the disk could not be read or written</translation>
    </message>
    <message>
        <source>路径中有一项不是目录</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>符号链接层数过多</source>
        <translation>too many levels of symbolic links</translation>
    </message>
    <message>
        <source>目录不为空</source>
        <translation>the folder is not empty</translation>
    </message>
    <message>
        <source>文件或设备正忙</source>
        <translation>the file or device is busy</translation>
    </message>
    <message>
        <source>文件是正在运行的程序</source>
        <translation>the file is a running program</translation>
    </message>
    <message>
        <source>链接或子目录过多</source>
        <translation>too many links or subfolders</translation>
    </message>
    <message>
        <source>文件系统不支持此操作</source>
        <translation>the file system does not support this operation</translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation>the operation timed out</translation>
    </message>
    <message>
        <source>操作已取消</source>
        <translation>the operation was cancelled</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>打开的文件过多</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>文件句柄已失效，磁盘可能已移除</source>
        <translation>stale file handle; the disk may have been removed</translation>
    </message>
    <message>
        <source>设备不存在或已移除</source>
        <translation>the device is missing or was removed</translation>
    </message>
    <message>
        <source>目标中已有同名文件（大小写不同）</source>
        <translation>the destination already has this name in another case</translation>
    </message>
    <message>
        <source>与列表中另一项的目标相同</source>
        <translation>another entry of the list goes to the same place</translation>
    </message>
    <message>
        <source>文件名不是有效的 UTF-8 文本</source>
        <translation>the name is not valid UTF-8 text</translation>
    </message>
    <message>
        <source>读取期间源文件被改动</source>
        <translation>the source changed while it was read</translation>
    </message>
    <message>
        <source>不是普通文件（管道、套接字或设备）</source>
        <translation>not a regular file (a pipe, socket or device)</translation>
    </message>
    <message>
        <source>系统错误（代码 %1）</source>
        <translation>system error (code %1)</translation>
    </message>
    <message>
        <source>校验失败：写入磁盘的内容与源文件不同</source>
        <translation>verification failed: what the disk holds differs from the source file</translation>
    </message>
</context>
<context>
    <name>FileTransfer</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>……另有 %1 个未列出。</source>
        <translation>…and %1 more not listed.</translation>
    </message>
    <message>
        <source>没有基础目录</source>
        <translation>no base folder</translation>
    </message>
    <message>
        <source>已取消，未处理</source>
        <translation>cancelled, not handled</translation>
    </message>
    <message>
        <source>是输出目录，未复制进自身</source>
        <translation>the output folder, not copied into itself</translation>
    </message>
    <message>
        <source>不是普通文件（管道、套接字或设备）</source>
        <translation>not a regular file (pipe, socket or device)</translation>
    </message>
    <message>
        <source>名称中含有反斜杠，解压 zip 时会被当作目录分隔符，落到别的路径</source>
        <translation>the name holds a backslash, which a zip&apos;s readers take for a folder separator, unpacking it elsewhere</translation>
    </message>
    <message>
        <source>以点或空格结尾，目标文件系统不允许</source>
        <translation>ends in a dot or a space, which the destination file system does not allow</translation>
    </message>
    <message>
        <source>含有目标文件系统不允许的字符“%1”</source>
        <translation>holds “%1”, a character the destination file system does not allow</translation>
    </message>
</context>
<context>
    <name>GatherChangesDialog</name>
    <message>
        <source>请选择仓库文件夹：</source>
        <translation>Choose the repository folder</translation>
    </message>
    <message>
        <source>未提交的改动</source>
        <translation>Uncommitted changes</translation>
    </message>
    <message>
        <source>自此提交以来的改动：</source>
        <translation>Changes since the commit:</translation>
    </message>
    <message>
        <source>添加 Git 改动</source>
        <translation>Add Git changes</translation>
    </message>
    <message>
        <source>仓库文件夹：</source>
        <translation>Repository folder:</translation>
    </message>
    <message>
        <source>选择仓库文件夹</source>
        <translation>Choose the repository folder</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>Commit</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>GatherRunner</name>
    <message numerus="yes">
        <source>已查看 %1 个文件</source>
        <translation>
            <numerusform>Examined %1 file</numerusform>
            <numerusform>Examined %1 files</numerusform>
        </translation>
    </message>
    <message>
        <source>正在读取…</source>
        <translation>Reading…</translation>
    </message>
</context>
<context>
    <name>ListStatusLine</name>
    <message numerus="yes">
        <source>恢复上次的列表（%1 项）</source>
        <translation>
            <numerusform>Restore the last list (%1 entry)</numerusform>
            <numerusform>Restore the last list (%1 entries)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>共 %1 项</source>
        <translation>
            <numerusform>%1 entry</numerusform>
            <numerusform>%1 entries</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>共 %1 项，%2</source>
        <translation>
            <numerusform>%1 entry, %2</numerusform>
            <numerusform>%1 entries, %2</numerusform>
        </translation>
    </message>
    <message>
        <source> · %1 项不存在</source>
        <translation> · %1 missing</translation>
    </message>
    <message>
        <source> · 列表未能保存：%1</source>
        <translation> · the list could not be saved: %1</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>主界面</source>
        <translation>Main window</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>输出路径</source>
        <translation>Export paths</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>生成批处理文件</source>
        <translation>Make batch file</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>直接载入路径</source>
        <translation>Load paths</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>过滤目录</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>请把文件拖曳到下面：</source>
        <translation>Drag files here:</translation>
    </message>
    <message>
        <source>选择过滤目录</source>
        <translation>Choose the base folder</translation>
    </message>
    <message>
        <source>打开文件夹选择窗口，把选中的文件夹填入过滤目录</source>
        <translation>Opens a folder picker and puts the chosen folder into the base folder box</translation>
    </message>
    <message>
        <source>把列表中的文件复制到所选的输出目录，保持它们在基础目录下的路径</source>
        <translation>Copy the listed files into a folder you choose, keeping their paths below the base folder</translation>
    </message>
    <message>
        <source>把列表中的文件移动到所选的输出目录，保持它们在基础目录下的路径</source>
        <translation>Move the listed files into a folder you choose, keeping their paths below the base folder</translation>
    </message>
    <message>
        <source>把列表写成批处理文件或 Shell 脚本，在基础目录中运行它即可复制这些文件</source>
        <translation>Write the list as a batch file or shell script that copies these files when run in the base folder</translation>
    </message>
    <message>
        <source>把列表中的路径写入 Result.txt，并在文本查看器中打开</source>
        <translation>Write the listed paths to Result.txt and open it in the text viewer</translation>
    </message>
    <message>
        <source>从程序旁的 PathInfo.txt 或所选的文本文件载入路径，每行一个</source>
        <translation>Load paths, one per line, from PathInfo.txt beside the program or from a text file you choose</translation>
    </message>
    <message>
        <source>清空列表</source>
        <translation>Remove every entry from the list</translation>
    </message>
    <message>
        <source>显示版本信息</source>
        <translation>Show the version</translation>
    </message>
    <message>
        <source>关闭窗口</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>只复制有变化的文件</source>
        <translation>Copy only changed files</translation>
    </message>
    <message>
        <source>复制时跳过目标中大小和修改时间都相同的文件</source>
        <translation>When copying, skip files whose size and modification time match at the destination</translation>
    </message>
    <message>
        <source>复制后校验</source>
        <translation>Verify after copying</translation>
    </message>
    <message>
        <source>复制或移动后从磁盘读回每个文件，与源文件比较</source>
        <translation>After copying or moving, read each file back from the disk and compare it with its source</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在停止…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 小时 %2 分</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message numerus="yes">
        <source>已完成 %1 / %2 个文件</source>
        <translation>
            <numerusform>%1 of %2 file done</numerusform>
            <numerusform>%1 of %2 files done</numerusform>
        </translation>
    </message>
    <message>
        <source>，%1 / %2 MB</source>
        <translation>, %1 of %2 MB</translation>
    </message>
    <message>
        <source>，%1 MB</source>
        <translation>, %1 MB</translation>
    </message>
    <message>
        <source>正在估算剩余时间…</source>
        <translation>Estimating the time left…</translation>
    </message>
    <message>
        <source>%1 MB/秒</source>
        <translation>%1 MB/s</translation>
    </message>
    <message>
        <source>，剩余约 %1</source>
        <translation>, about %1 left</translation>
    </message>
    <message>
        <source>每秒 %1 个文件</source>
        <translation>%1 files per second</translation>
    </message>
    <message>
        <source>保存为压缩包</source>
        <translation>Save as archive</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>添加 Git 改动</source>
        <translation>Add Git changes</translation>
    </message>
    <message>
        <source>添加有改动的文件</source>
        <translation>Add changed files</translation>
    </message>
    <message>
        <source>%1 KB/秒</source>
        <translation>%1 KB/s</translation>
    </message>
    <message>
        <source>，已写入 %1 MB，已校验 %2 MB</source>
        <translation>, written %1 MB, verified %2 MB</translation>
    </message>
    <message>
        <source>，已写入 %1 / %3 MB，已校验 %2 / %3 MB</source>
        <translation>, written %1 / %3 MB, verified %2 / %3 MB</translation>
    </message>
    <message>
        <source>生成 Shell 脚本</source>
        <translation>Make shell script</translation>
    </message>
    <message>
        <source>生成批处理文件</source>
        <translation>Make batch file</translation>
    </message>
</context>
<context>
    <name>ReportBox</name>
    <message>
        <source>保存列表…</source>
        <translation>Save list…</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)|*.txt|</source>
        <translation>Text files (*.txt)|*.txt|</translation>
    </message>
    <message>
        <source>未能保存列表“%1”。</source>
        <translation>The list could not be saved to “%1”.</translation>
    </message>
</context>
<context>
    <name>ShellScript</name>
    <message>
        <source>请在基础目录中运行此脚本：%1</source>
        <translation>Run this script in its base folder: %1</translation>
    </message>
</context>
</TS>
