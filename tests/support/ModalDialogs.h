#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// Answers modal dialogs of one type as they open, in order, for code under test that
// opens them itself: each new dialog is handed to the next scripted answer (none left:
// the last one is used again). Polls the active modal window while it lives.
template <typename D> class ModalScript {
public:
    using Answer = std::function<void(D*)>;

    explicit ModalScript(std::deque<Answer> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    int opened() const { return m_opened; }

private:
    void poll()
    {
        D* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last)
            return;
        m_last = dialog;
        ++m_opened;
        Answer answer = m_answers.front();
        if (m_answers.size() > 1)
            m_answers.pop_front();
        answer(dialog);
    }

    std::deque<Answer> m_answers;
    QTimer m_timer;
    QPointer<D> m_last;
    int m_opened = 0;
};
