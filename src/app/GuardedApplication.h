#pragma once

#include <QApplication>

// The program's application object: an error that escapes an event handler is shown to
// the user instead of reaching Qt's event loop, which would end the program.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Closes the window, as Exit does, when the program is asked to end by SIGTERM, SIGINT or
// SIGHUP, so that edits are settled and the copy's registration is removed.
void closeOnTerminationSignals(QWidget* window);
