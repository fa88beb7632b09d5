#pragma once
// The main dialog built offscreen for one benchmark run, as a user has it: its
// own settings, state and runtime folders under a private temporary folder, the
// pickers answered from a queue, message boxes kept instead of shown, and the
// text viewer replaced by one that starts nothing.
#include "app/window/CTrevixDlg.h"

#include <QApplication>
#include <QByteArray>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Bench_ns {

class BenchSession {
public:
    // Prepares the environment, then the application and the dialog, shown.
    BenchSession(int& argc, char** argv);
    ~BenchSession();
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;

    App_ns::CTrevixDlg& Dialog() { return *dialog_; }
    App_ns::PathListExport& Exports() { return exports_; }
    // The private folder; removed with the session.
    const std::string& Folder() const { return folder_; }

    // The next picker of any kind answers this path.
    void Answer(const std::string& path) { answers_.push_back(path); }
    void SetBaseDirectory(const std::string& text);
    // Drops the files of a text/uri-list through real drag-enter and drop
    // events, as a file manager hands them over; false when refused.
    bool DragEnter(const QByteArray& uriList);
    bool Drop(const QByteArray& uriList);
    int ListCount();
    // The texts of the message boxes shown so far.
    const std::vector<std::string>& Boxes() const { return boxes_; }
    // Lets the view and queued calls catch up.
    static void ProcessEvents();

private:
    std::u16string NextAnswer();

    std::string folder_;
    std::unique_ptr<QApplication> application_;
    App_ns::PathListExport exports_;
    std::unique_ptr<App_ns::CTrevixDlg> dialog_;
    std::deque<std::string> answers_;
    std::vector<std::string> boxes_;
};

// The uri-list a file manager sends for these absolute paths.
QByteArray UriListOf(const std::vector<std::string>& paths);
// The lines of a UTF-8 text file, without their line breaks.
std::vector<std::string> ReadLines(const std::string& file);
// Peak resident memory of this process so far, in MB.
double PeakMegabytes();
// Resident memory of this process now, in MB.
double ResidentMegabytes();
// Starts the peak of PeakSinceResetMegabytes afresh at what is resident now,
// so that the driver's own input, made before, is not counted; false where the
// kernel does not offer it.
bool ResetPeak();
double PeakSinceResetMegabytes();

} // namespace Bench_ns
