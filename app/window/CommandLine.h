#pragma once
// The command line: `plovane [OPTION]... [FILE]...`, read by Qt's command-line
// parser. --help and --version answer and end the program before it needs a
// display; an option it does not know ends it with the usage on standard
// error and status 2; `--` ends the options. Qt's own options (-platform,
// -display, -style, ...) are taken and handed on to the window framework.
// The help and the manual page are made from the same texts.
#include <string>
#include <vector>

namespace App_ns {

class CommandLine {
public:
    enum class Action { Run, Help, Version, Error };

    // arguments: argv[1] on, as the system gave them.
    static CommandLine Parse(const std::vector<std::string>& arguments);

    Action What() const { return action_; }
    // The files, as the system gave them.
    const std::vector<std::string>& Files() const { return files_; }
    // --git-changes[=REF] [FOLDER]: the window opens with the changes of the
    // Git working copy holding FOLDER (the first file named, else the current
    // folder) already gathered; since REF when it is given, else those not
    // yet committed.
    bool GitChanges() const { return gitChanges_; }
    const std::string& GitReference() const { return gitReference_; }
    // The folder named, empty for the current one.
    const std::string& GitFolder() const { return gitFolder_; }
    // Qt's options with their values, for the window framework.
    const std::vector<std::string>& QtOptions() const { return qtOptions_; }
    // What was wrong with the command line (Error).
    const std::u16string& Problem() const { return problem_; }

    // Prints the answer of Help, Version or Error where it belongs and gives
    // the exit status: 0 for Help and Version, 2 for Error.
    int Answer() const;

    static std::u16string HelpText();
    static std::u16string VersionText();
    // Takes --git-changes[=REF] out of arguments (it has an optional value,
    // which Qt's parser cannot read); those after "--" are files.
    void TakeGitChanges(std::vector<std::string>& arguments);
    // The manual page plovane(1) in roff, in the language Tr speaks.
    static std::string ManualPage(const std::string& date);

private:
    Action action_ = Action::Run;
    std::vector<std::string> files_;
    std::vector<std::string> qtOptions_;
    std::u16string problem_;
    bool gitChanges_ = false;
    std::string gitReference_;
    std::string gitFolder_;
};

} // namespace App_ns
