#pragma once
// A main dialog built offscreen, with its own settings folder, the message box
// recorded and the pickers answered by the test.
#include "CTL/FileListBox.h"
#include "app/scripts/PathListExport.h"
#include "app/window/CTrevixDlg.h"
#include "platform/qt/Pickers.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempFolder.h"

#include <QAction>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace AppTest {

struct AskedPicker {
    std::string kind; // "folder", "open", "files" or "save"
    Platform_ns::PickerRequest request;
};

class DialogFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the dialog (the store opens under this test's config folder).
    void OpenDialog();
    void CloseDialog();

    // The next picker of any kind answers this (an empty text cancels; the
    // picker of several files takes one path a line).
    void Answer(const std::string& path) { answers_.push_back(path); }

    // Drops local files through real drag-enter and drop events; false when the
    // dialog refused the drag.
    bool Drop(const std::vector<std::string>& paths);
    void Click(int id);
    void SetBaseDirectory(const std::string& text);
    std::vector<std::u16string> DisplayTexts();
    std::vector<std::u16string> FullPaths();
    bool Enabled(int id);
    // Lets queued calls run.
    static void ProcessEvents();
    // Lets the list's checking thread finish and its report arrive.
    void WaitForStates();
    // The list's context menu item with caption (a failure when there is none),
    // and choosing it.
    QAction* MenuItem(const std::u16string& caption);
    void Trigger(const std::u16string& caption);

    // Declared before the dialog: it outlives it, as the application's does.
    App_ns::PathListExport exports;
    std::unique_ptr<App_ns::CTrevixDlg> dialog;
    TestSupport::MessageBoxRecorder boxes;
    std::vector<AskedPicker> asked;
    std::unique_ptr<TestSupport::TempFolder> config;
    TestSupport::TempFolder work;

private:
    std::u16string NextAnswer(const std::string& kind, const Platform_ns::PickerRequest& request);

    std::deque<std::string> answers_;
    Platform_ns::Pickers previousPickers_;
    std::string previousDirectory_;
};

std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);

} // namespace AppTest
