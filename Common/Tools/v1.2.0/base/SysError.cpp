#include "base/SysError.h"

#include "base/ErrorLog.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

namespace Base_ns {

namespace {

// The log beside the program is the one the fixed text means. A record that
// went to the fallback in the state folder would not be found there, so the
// box then names the file. When no log could be written at all, the box says
// so and shows the record itself: it would be lost otherwise.
std::u16string BoxText(const std::string& writtenLog, const String_cl& description) {
    if (writtenLog.empty())
        return Platform_ns::Tr("Error", "出现严重错误，且未能写入日志。详细信息：") + u"\r\n" +
               description.Std();
    std::u16string text = Platform_ns::Tr("Error", "出现严重错误，详细信息请看日志。");
    if (writtenLog != ErrorLog::PrimaryPath())
        text += u"\r\n" + Platform_ns::Utf8ToUtf16(writtenLog);
    return text;
}

} // namespace

void SysError_cl::Report(Platform_ns::WindowHandle owner) const {
    // The box is shown even when no log could be written: a failed command must
    // never look like nothing happened.
    String_cl description = GetDescription();
    std::string writtenLog = ErrorLog::Append(description);
    // The log keeps its Chinese record; only what the box says is translated.
    Platform_ns::ShowMessageBox(owner, BoxText(writtenLog, description),
                                Platform_ns::Tr("Error", "系统错误"));
}

String_cl SysError_cl::GetDescription() const {
    String_cl text;
    text += u"时间:    ";
    text += GetTime();
    text += u"\r\n信息:    ";
    text += GetMessage();
    text += u"\r\n";
    if (!GetRemark().IsEmpty()) {
        String_cl remark = GetRemark();
        remark.Replace(String_cl(u"\r\n"), String_cl(u"\r\n         "));
        text += u"备注:    ";
        text += remark;
        text += u"\r\n";
    }
    text += u"行号:    ";
    text += String_cl(GetLine());
    text += u"\r\n";
    if (!GetClassName().IsEmpty()) {
        text += u"类名:    ";
        text += GetClassName();
        text += u"\r\n";
    }
    text += u"文件:    ";
    text += GetFile();
    return text;
}

} // namespace Base_ns
