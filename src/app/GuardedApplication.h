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

// Names the application as every program of the suite is named (the settings' organisation
// and application, the version), gives it the icon, and installs the help key.
void nameApplication();

// Closes the window (by `close`, or its close()), as Exit does, when the program is asked
// to end by SIGTERM, SIGINT or SIGHUP, so that edits are settled and the copy's
// registration is removed.
void closeOnTerminationSignals(QWidget* window, std::function<void()> close = {});
