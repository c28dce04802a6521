#include "ui/first_paint_qt.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace velmora {
namespace {

// Watches every paint of the program until the first one of the window (or of a
// control on it) and then reports once that painting pass has ended.
class FirstPaintReport : public QObject {
public:
    FirstPaintReport(QWidget* window, std::FILE* out) : QObject(window), window_(window), out_(out) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    void report() {
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        std::fprintf(out_, "first-paint %lld\n", static_cast<long long>(now.count()));
        std::fflush(out_);
        window_->close();
    }

    QWidget* window_;
    std::FILE* out_;
};

}  // namespace

bool reportFirstPaintWhenAsked(QWidget* window, std::FILE* out) {
    if (!qEnvironmentVariableIsSet(kFirstPaintVariable))
        return false;
    new FirstPaintReport(window, out);
    return true;
}

}  // namespace velmora
