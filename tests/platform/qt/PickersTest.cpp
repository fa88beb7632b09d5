/*
 * Runs the Qt pickers with their real dialogs while playing the user from the same thread. A
 * picker call blocks in its modal loop, so a test builds its ModalScript first; the script's timer
 * then fires inside that loop and hands the open window to the next step, which types, accepts or
 * rejects. What a step finds out leaves it through captured locals, compared after the call
 * returns. Two tests open no window: one converts filter strings, the other swaps in replacement
 * pickers through SetPickers and puts the earlier ones back.
 */
#include "platform/qt/Pickers.h"

#include "platform/qt/Dialog.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Platform_ns::PickerRequest;

// Plays the user's part in modal windows: each step gets the next modal window
// that opens, and acts on it from the event queue (so the window's own nested
// loops keep running).
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        // Capturing this is sound because timer_ is a member: the connection ends with the script,
        // and a QTimer member also keeps the script from being copied or moved.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
        // The time limit in Poll counts from here, for the whole script and not per window, so
        // build the script just before the picker call.
        clock_.start();
    }
    ~ModalScript() { EXPECT_FALSE(gaveUp_) << "a modal window was left waiting"; }

    // True once the last step has been queued, not when it has returned. A window that a step
    // expected but that never opened leaves this false.
    bool Finished() const { return next_ == steps_.size(); }
    const std::vector<QWidget*>& Seen() const { return seen_; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && clock_.elapsed() > 20000) {
            // Something did not go as scripted: close the window rather than hang.
            gaveUp_ = true;
            // Rejecting ends the blocked picker call, so the test goes on and the destructor
            // reports the failure.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        // The timer sees the same open window many times; without the last_ check one window would
        // use up the steps meant for later ones. Only the latest window is remembered, so a picker
        // that comes back to the front after a message box counts as new and gets a further step.
        if (modal == nullptr || modal == last_ || Finished())
            return;
        last_ = modal;
        seen_.push_back(modal);
        Step step = steps_[next_++];
        // With modal as the context object, the step is dropped if the window is destroyed before
        // the queue reaches it.
        QTimer::singleShot(0, modal, [step, modal] { step(modal); });
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QWidget* last_ = nullptr;
    std::vector<QWidget*> seen_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool gaveUp_ = false;
};

// Passes the length explicitly, so the result does not depend on a terminating null.
std::u16string U16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// Gives null for any other window, such as a message box, which the steps use as a type check.
QFileDialog* AsFileDialog(QWidget* widget) {
    return qobject_cast<QFileDialog*>(widget);
}

// Types a file name into the picker's name field.
void TypeName(QWidget* modal, const QString& name) {
    // Looks the field up by the object name Qt's own file dialog gives it, which a native system
    // dialog would not have. A failed ASSERT leaves just this helper; the calling step still goes
    // on.
    auto* field = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
}

// The user's OK: QFileDialog checks the choice first (and may ask or warn).
void Accept(QWidget* modal) {
    // Held as a QDialog because accept() is public there but protected in QFileDialog; the virtual
    // call still runs QFileDialog's checks. It may not return until a warning or question it opens
    // has been answered by a later step.
    QDialog* dialog = AsFileDialog(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
}

void ClickButton(QWidget* widget, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
}

struct FilterCase {
    const char* name;
    const char16_t* filter;
    const char* expected;
};

// The input is description and pattern in turn, separated by bars. A description that already ends
// in its own pattern in parentheses stays as it is, otherwise the pattern is added: "Odd (x)" with
// *.x gives "Odd (x) (*.x)". Semicolons between patterns become spaces, and choices are joined
// with ";;".
const FilterCase kFilterCases[] = {
    {"batch filter", u"批处理文件 (*.bat)|*.bat|", "批处理文件 (*.bat)"},
    {"path-list filter", u"路径信息文件 (*.txt)|*.txt|", "路径信息文件 (*.txt)"},
    {"description without pattern", u"Text|*.txt|", "Text (*.txt)"},
    {"two choices", u"Batch (*.bat)|*.bat|Text|*.txt|", "Batch (*.bat);;Text (*.txt)"},
    {"several patterns", u"Pictures|*.png;*.jpg|", "Pictures (*.png *.jpg)"},
    {"no closing bar", u"All|*.*", "All (*.*)"},
    {"other parentheses", u"Odd (x)|*.x|", "Odd (x) (*.x)"},
    {"empty", u"", ""},
};

TEST(PickersTest, FilterBecomesQtFilters) {
    for (const FilterCase& c : kFilterCases)
        EXPECT_EQ(Platform_ns::ToQtFilter(c.filter).toStdString(), c.expected) << c.name;
}

TEST(PickersTest, ReplacementAnswersInsteadOfTheRealPicker) {
    std::vector<PickerRequest> asked;
    // The functions stand in member order: folder, file to open (left null), file to save, files
    // to open.
    Platform_ns::Pickers previous = Platform_ns::SetPickers(
        {[&asked](const PickerRequest& request) {
             asked.push_back(request);
             return std::u16string(); // cancelled
         },
         nullptr, [](const PickerRequest&) { return std::u16string(u"/tmp/t/list.bat"); },
         [](const PickerRequest&) {
             return std::vector<std::u16string>{u"/tmp/t/a.txt", u"/tmp/t/b.txt"};
         }});
    PickerRequest request;
    request.title = u"请设置基础目录：";
    request.start = u"/home/u";
    EXPECT_EQ(Platform_ns::PickFolder(request), u"");
    EXPECT_EQ(Platform_ns::PickFileToSave(request), u"/tmp/t/list.bat");
    EXPECT_EQ(Platform_ns::PickFilesToOpen(request),
              (std::vector<std::u16string>{u"/tmp/t/a.txt", u"/tmp/t/b.txt"}));
    // Only the folder replacement records its request, so three calls leave one entry.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, u"请设置基础目录：");
    EXPECT_EQ(asked[0].start, u"/home/u");

    // Putting the earlier pickers back matters beyond this test, since the folder lambda refers to
    // the local asked. The set handed back must be the one installed above: folder filled, file to
    // open null.
    Platform_ns::Pickers mine = Platform_ns::SetPickers(previous);
    ASSERT_TRUE(mine.chooseFolder);
    EXPECT_FALSE(mine.chooseFileToOpen);
}

TEST(PickersTest, CancelledFolderPickerGivesEmptyAndStartsInTheCurrentFolder) {
    QString startedIn;
    QString title;
    ModalScript script({[&](QWidget* modal) {
        ASSERT_NE(AsFileDialog(modal), nullptr);
        startedIn = AsFileDialog(modal)->directory().absolutePath();
        title = modal->windowTitle();
        AsFileDialog(modal)->reject();
    }});
    // The start is left empty, which is what makes the picker open in the current folder.
    PickerRequest request;
    request.title = u"请设置输出目录：";
    EXPECT_EQ(Platform_ns::PickFolder(request), u"");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(startedIn, QDir::currentPath());
    EXPECT_EQ(title, QStringLiteral("请设置输出目录："));
}

TEST(PickersTest, ChosenFolderHasNoTrailingSlashExceptTheRoot) {
    TestSupport::TempFolder temp;
    const QString folder = QString::fromStdString(temp / "sub");
    QDir().mkpath(folder);
    struct Case {
        QString chosen;
        std::u16string expected;
    };
    // A path such as ".../sub/" must come back as ".../sub", while "/" keeps its slash because
    // nothing would be left without it.
    for (const Case& c : {Case{folder + "/", U16(folder)}, Case{QStringLiteral("/"), u"/"}}) {
        ModalScript script({[&c](QWidget* modal) {
            AsFileDialog(modal)->setDirectory(c.chosen);
            // No name is typed, so accepting takes the folder the picker is showing.
            Accept(modal);
        }});
        PickerRequest request;
        request.start = U16(folder);
        EXPECT_EQ(Platform_ns::PickFolder(request), c.expected) << c.chosen.toStdString();
    }
}

TEST(PickersTest, OwnerOfThePickerIsTheDialog) {
    Platform_ns::Dialog owner(Platform_ns::DialogTemplate{50, 50, u"x", 9, {}});
    // Starts as null so that the comparison below fails if the step never runs.
    QWidget* parent = nullptr;
    ModalScript script({[&parent](QWidget* modal) {
        parent = modal->parentWidget();
        AsFileDialog(modal)->reject();
    }});
    PickerRequest request;
    request.owner = owner.Handle();
    EXPECT_EQ(Platform_ns::PickFileToOpen(request), u"");
    EXPECT_EQ(parent, &owner);
}

TEST(PickersTest, OpenPickerAcceptsOnlyAnExistingFile) {
    TestSupport::TempFolder temp;
    temp.WriteFile("paths.txt", "x");
    bool warned = false;
    ModalScript script({
        [](QWidget* modal) {
            TypeName(modal, QStringLiteral("missing.txt"));
            Accept(modal);
        },
        [&warned](QWidget* modal) {
            // Runs while the first step is still inside Accept, waiting for this box. OK returns
            // to the picker, which stays open because the file is missing and so reaches the third
            // step.
            warned = qobject_cast<QMessageBox*>(modal) != nullptr;
            ClickButton(modal, QMessageBox::Ok);
        },
        [](QWidget* modal) {
            TypeName(modal, QStringLiteral("paths.txt"));
            Accept(modal);
        },
    });
    PickerRequest request;
    request.filter = u"路径信息文件 (*.txt)|*.txt|";
    request.start = U16(QString::fromStdString(temp.Path().string()));
    EXPECT_EQ(Platform_ns::PickFileToOpen(request),
              U16(QString::fromStdString(temp / "paths.txt")));
    EXPECT_TRUE(warned);
    EXPECT_TRUE(script.Finished());
}

TEST(PickersTest, SavePickerAppendsTheExtensionAndAsksBeforeReplacing) {
    TestSupport::TempFolder temp;
    temp.WriteFile("old.bat", "x");
    PickerRequest request;
    request.filter = u"批处理文件 (*.bat)|*.bat|";
    // Given without a dot: "list" becomes "list.bat".
    request.defaultExtension = u"bat";
    request.start = U16(QString::fromStdString(temp.Path().string()));

    QStringList filters;
    ModalScript fresh({[&filters](QWidget* modal) {
        filters = AsFileDialog(modal)->nameFilters();
        TypeName(modal, QStringLiteral("list"));
        Accept(modal);
    }});
    EXPECT_EQ(Platform_ns::PickFileToSave(request), U16(QString::fromStdString(temp / "list.bat")));
    EXPECT_EQ(filters, QStringList{QStringLiteral("批处理文件 (*.bat)")});

    QString question;
    // The first script is still polling here, but it is finished and leaves these windows to this
    // one.
    ModalScript existing({
        [](QWidget* modal) {
            // No file is called "old", only "old.bat", so the question appears only if the
            // extension is added before the check for an existing file.
            TypeName(modal, QStringLiteral("old"));
            Accept(modal);
        },
        [&question](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            question = box->text();
            ClickButton(modal, QMessageBox::Yes);
        },
    });
    EXPECT_EQ(Platform_ns::PickFileToSave(request), U16(QString::fromStdString(temp / "old.bat")));
    EXPECT_TRUE(question.contains(QStringLiteral("old.bat"))) << question.toStdString();
}

// The user picks the type in the picker's type box, as with the mouse: the
// result tells which, and a name typed without extension gets that type's.
TEST(PickersTest, SavePickerTellsTheChosenTypeAndAppendsItsExtension) {
    TestSupport::TempFolder temp;
    PickerRequest request;
    request.filter = u"批处理文件 (*.bat)|*.bat|Shell 脚本 (*.sh)|*.sh|";
    request.defaultExtension = u"bat";
    request.start = U16(QString::fromStdString(temp.Path().string()));
    struct Case {
        const char* name;
        // Index of the type to pick, counted from 0 in filter order; -1 means pick 1 and then 0,
        // so the expected result is type 0.
        int type;
        const char* typed;
        // The picked type decides the extension, not defaultExtension: "b" with type 1 gives
        // "b.sh" although the default is "bat". "d.txt" keeps its name and still reports type 1.
        const char* file;
    } cases[] = {
        {"first type", 0, "a", "a.bat"},
        {"second type", 1, "b", "b.sh"},
        {"second type, then back to the first", -1, "c", "c.bat"},
        {"second type, name with an extension", 1, "d.txt", "d.txt"},
    };
    for (const Case& c : cases) {
        QStringList types;
        ModalScript script({[&types, &c](QWidget* modal) {
            types = AsFileDialog(modal)->nameFilters();
            auto* box = modal->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(box, nullptr);
            for (int type : c.type < 0 ? std::vector<int>{1, 0} : std::vector<int>{c.type}) {
                // What the box does when the user picks an entry.
                box->setCurrentIndex(type);
                // QComboBox sends these two signals for a user's choice but not for
                // setCurrentIndex, so they are emitted by hand to reach whatever listens for them.
                emit box->activated(type);
                emit box->textActivated(box->itemText(type));
            }
            TypeName(modal, QString::fromUtf8(c.typed));
            Accept(modal);
        }});
        Platform_ns::SaveChoice choice = Platform_ns::PickFileAndTypeToSave(request);
        EXPECT_EQ(choice.path, U16(QString::fromStdString(temp / c.file))) << c.name;
        EXPECT_EQ(choice.type, std::max(c.type, 0)) << c.name;
        EXPECT_EQ(types, (QStringList{QStringLiteral("批处理文件 (*.bat)"),
                                      QStringLiteral("Shell 脚本 (*.sh)")}))
            << c.name;
        EXPECT_TRUE(script.Finished()) << c.name;
    }
}

TEST(PickersTest, CancelledFilePickersGiveEmpty) {
    // The two functions can share one list because their signatures are the same. The default
    // request also shows that no owner, title, filter or start is required.
    for (auto pick : {&Platform_ns::PickFileToOpen, &Platform_ns::PickFileToSave}) {
        ModalScript script({[](QWidget* modal) { AsFileDialog(modal)->reject(); }});
        EXPECT_EQ(pick(PickerRequest{}), u"");
        EXPECT_TRUE(script.Finished());
    }
}

} // namespace
