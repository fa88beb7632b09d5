/*
 * Reads the program's arguments into a CommandLine and writes the help, version and manual texts.
 * Parse() first takes out the Git option by hand, then gives the rest to QCommandLineParser, and
 * sorts what it finds into Qt's own options, files and the Git folder. The result carries an
 * action: Answer() prints and gives an exit code for help, version and errors, and does nothing
 * for a normal run. The help and the manual page are built from one option table and the same
 * summary and details, so a change there reaches both.
 */
#include "app/window/CommandLine.h"

#include "app/window/AppInfo.h"
#include "platform/desktop/ConsoleText.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <iterator>
#include <string_view>

namespace App_ns {

namespace {

const char kProgram[] = "plovane";
const char kGitChanges[] = "--git-changes";

// The program's own options, for the help and the manual page alike.
struct OptionText {
    const char* names; // as the help shows them
    const char16_t* description;
};

// The descriptions are source texts; Text() translates them at the moment they are used. An option
// added here is only described: Parse() has to learn it separately.
const OptionText kOptions[] = {
    {"-h, --help", PLOVANE_TR_NOOP("CommandLine", "显示此帮助并退出")},
    {"-v, --version", PLOVANE_TR_NOOP("CommandLine", "显示版本并退出")},
    {"--git-changes[=REF] [FOLDER]",
     PLOVANE_TR_NOOP("CommandLine",
                     "打开窗口时加入 FOLDER（默认为当前文件夹）所在 Git 仓库的改动：未提交的改动，"
                     "或给出 REF 时自该提交以来的改动")},
    {"--", PLOVANE_TR_NOOP("CommandLine", "其后的参数都是文件，即使以 - 开头")},
};

// Qt's options that take a value, and those that do not.
const char* const kQtValueOptions[] = {
    "platform",   "platformpluginpath", "platformtheme",   "plugin", "display", "style",
    "stylesheet", "geometry",           "qwindowgeometry", "title",  "name",    "session"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

std::u16string Text(const char16_t* source) {
    return Platform_ns::Tr("CommandLine", std::u16string_view(source));
}

std::u16string UsageLine() {
    return Platform_ns::FillIn(Platform_ns::Tr("CommandLine", "用法：%1 [选项]… [文件]…"),
                               {u"plovane"});
}

std::u16string Summary() {
    return Platform_ns::Tr("CommandLine",
                           "把文件列入窗口的列表；本桌面会话已有窗口时，交给那个窗口。");
}

std::u16string Details() {
    return Platform_ns::Tr("CommandLine",
                           "不存在的路径不加入列表，而在一个提示框中列出。列表随时保存在 "
                           "$XDG_STATE_HOME/Plovane/ 中，下次启动时可以恢复。");
}

// A text as roff reads it: backslashes and leading dots or quotes made plain.
std::string Roff(const std::u16string& text) {
    std::string out;
    // Going byte by byte is sound in UTF-8: every byte of a multi-byte character is 0x80 or above,
    // so none can be mistaken for a backslash or a hyphen. "--" becomes "\-\-", which roff prints
    // as plain minus signs that can be copied.
    for (char byte : Platform_ns::Utf16ToUtf8(text)) {
        if (byte == '\\')
            out += "\\e";
        else if (byte == '-')
            out += "\\-";
        else
            out += byte;
    }
    // A line starting with a dot or a quote would be read as a roff request. "\&" prints nothing
    // but moves that character off the start. Only the start of the whole text is looked at, so a
    // text should hold no line breaks.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

} // namespace

// Done by hand because the value is optional, while a QCommandLineParser option either requires a
// value or takes none. "--git-changes" and "--git-changes=" both give an empty reference, and of
// several the last one counts. The search stops at "--", which stays in place for the parser.
void CommandLine::TakeGitChanges(std::vector<std::string>& arguments) {
    const std::string_view option(kGitChanges);
    for (auto argument = arguments.begin(); argument != arguments.end();) {
        if (*argument == "--")
            return;
        const std::string_view text(*argument);
        // Only the bare option or one followed by "=" matches. A longer word such as
        // "--git-changesets" stays in the list, and the parser then reports it as unknown.
        if (text.substr(0, option.size()) != option ||
            (text.size() > option.size() && text[option.size()] != '=')) {
            ++argument;
            continue;
        }
        gitChanges_ = true;
        gitReference_ = text.size() > option.size() ? argument->substr(option.size() + 1) : "";
        argument = arguments.erase(argument);
    }
}

CommandLine CommandLine::Parse(const std::vector<std::string>& given) {
    CommandLine line;
    std::vector<std::string> arguments = given;
    line.TakeGitChanges(arguments);
    QCommandLineParser parser;
    // "-platform" is one option, as Qt writes its own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // The flag tells whether the option takes a value, which decides below how it is written back.
    std::vector<std::pair<QCommandLineOption, bool>> qtOptions;
    for (const char* name : kQtValueOptions)
        qtOptions.emplace_back(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")),
            true);
    for (const char* name : kQtFlagOptions)
        qtOptions.emplace_back(QCommandLineOption(QString::fromLatin1(name)), false);
    // Qt's options must be registered, or parse() would fail on them as unknown.
    for (auto& [option, takesValue] : qtOptions) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Bytes that are not UTF-8 travel as lone surrogates and come back whole.
    QStringList list{QString::fromLatin1(kProgram)};
    for (const std::string& argument : arguments)
        list << QString::fromStdU16String(Platform_ns::Utf8ToUtf16(argument));

    // parse() only reports failure, where process() would print a message and end the program
    // itself. An error comes before help, and help before version; all three return with no files
    // set.
    if (!parser.parse(list)) {
        line.action_ = Action::Error;
        line.problem_ = parser.errorText().toStdU16String();
        return line;
    }
    if (parser.isSet(help)) {
        line.action_ = Action::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.action_ = Action::Version;
        return line;
    }
    // The options come out in the order of the tables, not in the order given. A flag is written
    // once however often it was given; an option with a value is written once for each value, as
    // two items such as "-platform" and "xcb".
    for (const auto& [option, takesValue] : qtOptions) {
        if (!parser.isSet(option))
            continue;
        std::string name(1, '-');
        name += option.names().front().toStdString();
        if (!takesValue) {
            line.qtOptions_.push_back(name);
            continue;
        }
        for (const QString& value : parser.values(option)) {
            line.qtOptions_.push_back(name);
            line.qtOptions_.push_back(Platform_ns::Utf16ToUtf8(value.toStdU16String()));
        }
    }
    for (const QString& file : parser.positionalArguments())
        line.files_.push_back(Platform_ns::Utf16ToUtf8(file.toStdU16String()));
    // With the Git option the first plain argument is the folder, wherever it stood:
    // "--git-changes=HEAD~2 src a.txt" gives the folder "src" and the one file "a.txt". Without a
    // plain argument the folder is left unset here.
    if (line.gitChanges_ && !line.files_.empty()) {
        line.gitFolder_ = line.files_.front();
        line.files_.erase(line.files_.begin());
    }
    return line;
}

// The value is meant as the exit code. A wrong command line gives 2 and writes to the error
// stream, so the output stream stays empty. A normal run also gives 0, so the caller has to tell
// it apart by the action.
int CommandLine::Answer() const {
    switch (action_) {
    case Action::Help:
        Platform_ns::ConsoleText::Print(Platform_ns::ConsoleText::Stream::Output, HelpText());
        return 0;
    case Action::Version:
        Platform_ns::ConsoleText::Print(Platform_ns::ConsoleText::Stream::Output, VersionText());
        return 0;
    case Action::Error:
        Platform_ns::ConsoleText::Print(Platform_ns::ConsoleText::Stream::Error,
                                        std::u16string(u"plovane: ") + problem_ + u'\n' +
                                            HelpText());
        return 2;
    case Action::Run:
        break;
    }
    return 0;
}

std::u16string CommandLine::HelpText() {
    std::u16string text = UsageLine() + u'\n' + Summary() + u"\n\n" +
                          Platform_ns::Tr("CommandLine", "选项：") + u'\n';
    for (const OptionText& option : kOptions) {
        std::u16string names = Platform_ns::Utf8ToUtf16(option.names);
        // Pads the names to a column of 16, with at least two spaces after them. "-h, --help" has
        // 10 units and becomes 16; the Git option has 28 and becomes 30, so its description starts
        // further right.
        names.resize(std::max<std::size_t>(names.size() + 2, 16), u' ');
        text += u"  " + names + Text(option.description) + u'\n';
    }
    text += u'\n' + Details() + u'\n';
    return text;
}

std::u16string CommandLine::VersionText() {
    return std::u16string(kProductName) + u' ' + kVersion + u'\n';
}

// The date comes from the caller and no clock is read, so the same date, version and translation
// give the same page.
std::string CommandLine::ManualPage(const std::string& date) {
    const std::string version = Platform_ns::Utf16ToUtf8(kVersion);
    std::string page = ".TH PLOVANE 1 \"" + date + "\" \"Plovane " + version + "\"\n";
    page += ".SH NAME\nplovane \\- " + Roff(Summary()) + "\n";
    // .RI sets its arguments in turn in roman and italic type without spaces between them. The
    // quotes keep "]... [" together as one roman argument, with its space.
    page += ".SH SYNOPSIS\n.B plovane\n.RI [ OPTION \"]... [\" FILE ]...\n";
    // The closing "\c" joins the next line without a space, so that "[=REF]" follows the option
    // directly.
    page += ".br\n.B plovane \\-\\-git\\-changes\\c\n.RI [= REF \"] [\" FOLDER \"] [\" FILE ]...\n";
    page += ".SH DESCRIPTION\n" + Roff(Summary()) + "\n.PP\n" + Roff(Details()) + "\n";
    page += ".SH OPTIONS\n";
    for (const OptionText& option : kOptions) {
        page += ".TP\n.B " + Roff(Platform_ns::Utf8ToUtf16(option.names)) + "\n";
        page += Roff(Text(option.description)) + "\n";
    }
    return page;
}

} // namespace App_ns
