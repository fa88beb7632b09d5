#pragma once
// The seam through which tests answer one of the program's own small windows
// instead of a person: an installed answer fills the window's fields and says
// whether it was accepted; without one the window is shown and waits.
#include <QDialog>

#include <functional>
#include <utility>

namespace App_ns {

template <typename Dialog> class AnswerSeam {
public:
    using Answer = std::function<bool(Dialog&)>;

    // Installs answer (an empty one shows the window again) and gives back
    // the one it replaces.
    static Answer Set(Answer answer) {
        Answer previous = std::move(Installed());
        Installed() = std::move(answer);
        return previous;
    }

    // True when the window was accepted.
    static bool Ask(Dialog& dialog) {
        if (Installed())
            return Installed()(dialog);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    static Answer& Installed() {
        static Answer answer;
        return answer;
    }
};

} // namespace App_ns
