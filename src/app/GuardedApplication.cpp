/*
 * Keeps errors and termination signals from ending the program abruptly. notify turns an escaping
 * exception into a deferred error box. closeOnTerminationSignals carries SIGTERM, SIGINT and
 * SIGHUP through a socket pair into the event loop, where the window is closed as usual.
 * nameApplication sets the settings identity, version, icon and F1 key.
 */
#include "app/GuardedApplication.h"

#include "app/BrandPicture.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"

#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Shown once the event is over: the error may have come from painting.
        ShowErrorLater(exceptionMessage(std::current_exception()));
        // Returning false tells Qt the event was not handled.
        return false;
    }
}

namespace {

// Both ends stay -1 until the first call creates the pair; later calls reuse it.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    // Writing one byte is all the handler does, since write is async-signal-safe; the closing
    // happens later, when the notifier sees the byte.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void closeOnTerminationSignals(QWidget* window, std::function<void()> close)
{
    // A failed socketpair returns with no handler installed, so the signals keep their default
    // action. The writing end is made non-blocking so a full pair makes the handler's write fail
    // instead of block.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QPointer<QWidget> target(window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [target, close] {
        char bytes[16];
        // Drains up to 16 pending bytes so signals already delivered do not fire the notifier
        // again.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], bytes, sizeof bytes);
        if (!target)
            return;
        if (close)
            close();
        else
            target->close();
    });
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void nameApplication()
{
    QApplication::setOrganizationName(QLatin1String(kSettingsOrganisation));
    QApplication::setApplicationName(QLatin1String(kSettingsApplication));
    QApplication::setApplicationVersion(QLatin1String(kVersionNumber));
    QApplication::setWindowIcon(QIcon(applicationIcon(64)));
    installHelpKey();
}
