#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// Shows a notice. With askOkCancel false: a message box titled with the application
// title and an OK button; returns 1. With askOkCancel true: OK and Cancel with an empty
// title; returns 1 for OK and 2 for Cancel or when the box is closed.
int ShowNotice(const QString& text, bool askOkCancel);

// The application's standard error box.
void ShowErrorBox(const QString& message);

// Shows the error box once the current event is handled; the same message is shown at
// most once a minute (a list that cannot be read fails whenever it is looked at).
void ShowErrorLater(const QString& message);

// While set, the start-up splash window, which message boxes hide so that they are never
// covered by it.
void setSplashWindow(QWidget* splash);

// Runs an event handler; any error escaping it is shown in the standard error box,
// so no exception ever reaches Qt's event loop.
void guarded(const std::function<void()>& handler);

// The message of an exception in flight, for the error box.
QString exceptionMessage(const std::exception_ptr& error);

// Opens a URL (web address or mailto:) with the desktop.
bool OpenUrl(const QString& url);

// Starts one of the program's companion programs, by its base name, from the program's
// directory and with that directory as its working directory; false when it could not start.
bool StartProgram(const QString& baseName);
