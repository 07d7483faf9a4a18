#pragma once

#include <QApplication>
#include <functional>

// The program's application object: an error that escapes an event handler is shown to
// the user instead of reaching Qt's event loop, which would end the program.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Closes the window (by `close`, or its close()), as Exit does, when the program is asked
// to end by SIGTERM, SIGINT or SIGHUP, so that edits are settled and the copy's
// registration is removed.
void closeOnTerminationSignals(QWidget* window, std::function<void()> close = {});
