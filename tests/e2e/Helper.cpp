// The end-to-end test's other program on the X display:
//   plovane-e2e-helper drag FILE...   a small window in the screen's top left
//       corner; a left-button press on it starts a drag of the files' URLs, as
//       a file manager does. Ends when the target has finished with the drop:
//       0 when it took the drop, 1 when it refused it, 2 when no drag started
//       or the target did not finish within the time allowed.
//   plovane-e2e-helper copy FILE...   puts the files on the X clipboard as a
//       file manager's "Copy" does (text/uri-list and
//       x-special/gnome-copied-files), prints "copied" and serves the clipboard
//       until another program takes it over or 60 s have passed.
//   plovane-e2e-helper grab PNG       saves a screenshot of the whole screen
//       and prints "WIDTHxHEIGHT COLOURS" (COLOURS: how many distinct colours
//       it holds, so that a blank screen can be told from a painted window).
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <unordered_set>

namespace {

constexpr int kDragWithinMs = 30000;

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
        setWindowTitle(QStringLiteral("e2e drag source"));
        setGeometry(0, 0, 160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || dragging_)
            return;
        dragging_ = true;
        auto* drag = new QDrag(this);
        auto* mimeData = new QMimeData;
        mimeData->setUrls(urls_);
        drag->setMimeData(mimeData);
        QPointer<QDrag> running(drag);
        Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("drop %s\n", action == Qt::IgnoreAction ? "refused" : "taken");
        std::fflush(stdout);
        // The target reads the URLs from this program after the drop, and the
        // drag object lives until it says it has finished: only then may this
        // program end, as a file manager would not end in the middle of a drop.
        if (action == Qt::IgnoreAction)
            QApplication::exit(1);
        else if (running.isNull())
            QApplication::exit(0);
        else
            connect(running, &QObject::destroyed, [] { QApplication::exit(0); });
    }

private:
    QList<QUrl> urls_;
    bool dragging_ = false;
};

int Drag(const QStringList& files) {
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    DragSource source(urls);
    source.show();
    QTimer::singleShot(kDragWithinMs, [] {
        std::fprintf(stderr, "no drag started and finished within %d ms\n", kDragWithinMs);
        QApplication::exit(2);
    });
    return QApplication::exec();
}

constexpr int kServeClipboardMs = 60000;

int Copy(const QStringList& files) {
    QByteArray uris;
    for (const QString& file : files)
        uris += QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() + "\r\n";
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), uris);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uris.trimmed());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    std::printf("copied\n");
    std::fflush(stdout);
    QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard] {
        if (!clipboard->ownsClipboard())
            QApplication::exit(0);
    });
    QTimer::singleShot(kServeClipboardMs, [] { QApplication::exit(0); });
    return QApplication::exec();
}

qsizetype DistinctColours(const QImage& image) {
    std::unordered_set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        colours.insert(line, line + image.width());
    }
    return static_cast<qsizetype>(colours.size());
}

int Grab(const QString& fileName) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !image.save(fileName, "PNG")) {
        std::fprintf(stderr, "could not grab the screen into %s\n", qPrintable(fileName));
        return 1;
    }
    std::printf("%dx%d %lld\n", image.width(), image.height(),
                static_cast<long long>(DistinctColours(image)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() >= 2 && arguments[0] == QStringLiteral("drag"))
        return Drag(arguments.mid(1));
    if (arguments.size() >= 2 && arguments[0] == QStringLiteral("copy"))
        return Copy(arguments.mid(1));
    if (arguments.size() == 2 && arguments[0] == QStringLiteral("grab"))
        return Grab(arguments[1]);
    std::fprintf(stderr, "usage: plovane-e2e-helper drag FILE... | copy FILE... | grab PNG\n");
    return 2;
}
