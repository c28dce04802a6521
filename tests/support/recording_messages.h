#pragma once
#include <QString>
#include <QStringList>
#include <deque>

#include "ui/message_service_qt.h"

namespace velmora::testing {

// Records every message box a window would show and answers questions from a
// script (Yes when the script is empty, unless told otherwise).
class RecordingMessages : public MessageService {
public:
    struct Shown {
        QString kind;  // "error", "question" or "info"
        QString text;
    };

    void error(const QString& text) override { shown.push_back({QStringLiteral("error"), text}); }
    bool question(const QString& text) override {
        shown.push_back({QStringLiteral("question"), text});
        if (answers.empty())
            return defaultAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void info(const QString& text) override { shown.push_back({QStringLiteral("info"), text}); }

    QStringList texts(const QString& kind = {}) const {
        QStringList result;
        for (const Shown& s : shown)
            if (kind.isEmpty() || s.kind == kind)
                result << s.text;
        return result;
    }
    void clear() { shown.clear(); }

    std::deque<bool> answers;
    bool defaultAnswer = true;
    std::vector<Shown> shown;
};

}  // namespace velmora::testing
