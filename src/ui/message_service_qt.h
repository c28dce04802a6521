#pragma once
#include <QString>

class QWidget;

namespace velmora {

// Every message box of the program goes through this service, so that tests can
// record what the user would see and answer questions from a script.
class MessageService {
public:
    virtual ~MessageService() = default;
    // Error icon, one OK button.
    virtual void error(const QString& text) = 0;
    // Question icon, Yes and No; true only for Yes.
    virtual bool question(const QString& text) = 0;
    // Information icon, one OK button.
    virtual void info(const QString& text) = 0;
};

// The platform's modal message boxes, parented to the active window.
class BoxMessageService : public MessageService {
public:
    void error(const QString& text) override;
    bool question(const QString& text) override;
    void info(const QString& text) override;
};

}  // namespace velmora

#include <exception>
#include <utility>

namespace velmora {

// The general error handler: runs an event handler's body and shows the text of any
// exception that escapes it in an error box; the rest of the handler does not run.
template <class Handler>
void runGuarded(MessageService& messages, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        messages.error(QString::fromUtf8(error.what()));
    } catch (...) {
        messages.error(QStringLiteral("Unexpected error."));
    }
}

}  // namespace velmora
