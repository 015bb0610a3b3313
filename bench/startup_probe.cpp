// Start-up to first paint, for the benchmarks: builds the program's window exactly as the program
// does (or, as the baseline, a bare window of the same size), and at its first paint prints the
// monotonic clock in nanoseconds and quits.
// Two more kinds tell how much of the difference any window pays: a bare window that shows one line
// of text (the font database and a font), and one that holds nothing but an editable combo box
// like the profile box.
// Usage: bench_startup_probe window FOLDER | bare | text | combo
#include "qt/uMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

long long MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Reports the first paint of a window's widgets, then ends the program.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            std::printf("%lld\n", MonotonicNanoseconds());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    const std::string kind = argc > 1 ? argv[1] : "bare";
    std::unique_ptr<QWidget> window;
    if (kind != "window") {
        window = std::make_unique<QWidget>();
        window->setFixedSize(553, 289);
        window->move(198, 199);
        window->setWindowTitle("Config");
        if (kind == "text")
            (new QLabel(QStringLiteral("Automatikus ment\u00e9s (AutoSave)"), window.get()))->move(10, 10);
        if (kind == "combo") {
            auto* box = new QComboBox(window.get());
            box->setEditable(true);
            box->addItem(QStringLiteral("Anna"));
            box->setGeometry(8, 8, 433, 21);
        }
    } else {
        std::string folder = argv[2];
        if (folder.back() != '/')
            folder += '/';
        auto main = std::make_unique<TfMain>(folder);
        if (main->StartupFailed())
            return 1;
        window = std::move(main);
    }
    window->installEventFilter(&firstPaint);
    window->show();
    return application.exec();
}
