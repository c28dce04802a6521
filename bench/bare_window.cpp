// The yardstick of bench/startup.sh: a bare Qt 6 main window with eight buttons and
// nothing else. With VELMORA_FIRST_PAINT set it reports its first paint the way the
// configurator does: "first-paint <microseconds since the epoch>" on standard error
// once the window has been painted, then it ends.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            // Told once the painting pass that this event starts has ended.
            QTimer::singleShot(0, window_, [this] {
                const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now().time_since_epoch());
                std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(now.count()));
                std::fflush(stderr);
                window_->close();
            });
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    auto* central = new QWidget(&window);
    for (int i = 0; i < 8; ++i) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), central);
        button->setGeometry(16 + (i % 4) * 150, 16 + (i / 4) * 48, 140, 36);
    }
    window.setCentralWidget(central);
    window.resize(694, 500);
    if (qEnvironmentVariableIsSet("VELMORA_FIRST_PAINT"))
        new FirstPaint(&window);
    window.show();
    return application.exec();
}
