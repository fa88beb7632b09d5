<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CTrevixDlg</name>
    <message>
        <source>Ostrel制作</source>
        <translation>Made by Ostrel</translation>
    </message>
    <message>
        <source>请设置基础目录：</source>
        <translation>Choose the base folder:</translation>
    </message>
    <message>
        <source>请设置输出目录：</source>
        <translation>Choose the output folder:</translation>
    </message>
    <message>
        <source>批处理文件 (*.bat)|*.bat|</source>
        <translation>Batch files (*.bat)|*.bat|</translation>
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
        <source>Shell 脚本 (*.sh)|*.sh|</source>
        <translation>Shell scripts (*.sh)|*.sh|</translation>
    </message>
    <message>
        <source>Shell 脚本 (*.sh)</source>
        <translation>Shell scripts (*.sh)</translation>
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
        <translation>Open the containing folder</translation>
    </message>
    <message>
        <source>复制路径</source>
        <translation>Copy path</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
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
        <source>指定文件不存在。</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>创建文件失败。</source>
        <translation>The file could not be created.</translation>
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
</context>
<context>
    <name>FileTransfer</name>
    <message>
        <source>有 %1 个文件未能复制：</source>
        <translation>%1 file(s) could not be copied:</translation>
    </message>
    <message>
        <source>有 %1 个文件未能移动：</source>
        <translation>%1 file(s) could not be moved:</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>……另有 %1 个未列出。</source>
        <translation>…and %1 more not listed.</translation>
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
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已完成 %1 / %2</source>
        <translation>Done %1 / %2</translation>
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
</context>
</TS>
