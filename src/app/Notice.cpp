/*
 * Shows notices and error boxes, and hands URLs and companion programs to the desktop. Each entry
 * point first checks the seams recorder; when it is active, the call only records its argument, so
 * tests run without windows. Before a real box opens, clearTheWay hides the splash registered by
 * setSplashWindow. guarded and the application's notify turn exceptions into text with
 * exceptionMessage; ShowErrorLater defers the box to the event loop and throttles repeats.
 */
#include "app/Notice.h"

#include "app/Seams.h"
#include "core/AppError.h"
#include "core/Settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace {

// A QPointer, so a splash that deletes itself leaves this null instead of dangling.
QPointer<QWidget>& splashWindow()
{
    static QPointer<QWidget> splash;
    return splash;
}

// A message box comes above everything: the start-up splash stays on top otherwise.
void clearTheWay()
{
    // Hidden rather than closed, because the splash deletes itself when closed.
    if (QWidget* splash = splashWindow(); splash && splash->isVisible())
        splash->hide();
}

} // namespace

void setSplashWindow(QWidget* splash)
{
    splashWindow() = splash;
}

int ShowNotice(const QString& text, bool askOkCancel)
{
    seams::Recorder& seam = seams::recorder();
    if (seam.active) {
        seam.notices << text;
        if (!askOkCancel)
            return 1;
        // Queued answers are used one per OK/Cancel notice; with none queued the answer is OK, and
        // any value other than 2 is reported as OK.
        int answer = 1;
        if (!seam.noticeAnswers.empty()) {
            answer = seam.noticeAnswers.front();
            seam.noticeAnswers.pop_front();
        }
        return answer == 2 ? 2 : 1;
    }

    clearTheWay();
    // The active window becomes the parent so the box is modal over it; with none the box has no
    // parent.
    QWidget* parent = QApplication::activeWindow();
    if (!askOkCancel) {
        QMessageBox box(QMessageBox::Information, QLatin1String(kApplicationTitle), text, QMessageBox::Ok, parent);
        box.exec();
        return 1;
    }
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    // Cancel, Escape and closing the box all give 2.
    return box.exec() == QMessageBox::Ok ? 1 : 2;
}

void ShowErrorBox(const QString& message)
{
    seams::Recorder& seam = seams::recorder();
    if (seam.active) {
        seam.errors << message;
        return;
    }
    clearTheWay();
    QMessageBox box(QMessageBox::Critical, QLatin1String(kApplicationTitle), message, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

void ShowErrorLater(const QString& message)
{
    // Each message at most once a minute: a list that cannot be read fails at every look.
    static QHash<QString, qint64> lastShown;
    // The clock starts at the first call; stored times are milliseconds since then.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const auto it = lastShown.constFind(message);
    // Example: a message shown at 10 000 ms is dropped at 50 000 ms (40 000 < 60 000) and shown
    // again at 70 000 ms; the time is updated only when the message is shown.
    if (it != lastShown.constEnd() && clock.elapsed() - *it < 60'000)
        return;
    lastShown.insert(message, clock.elapsed());
    // Queued on the application, so the modal box runs after the current event, possibly a paint,
    // has returned.
    QMetaObject::invokeMethod(
        qApp, [message] { ShowErrorBox(message); }, Qt::QueuedConnection);
}

QString exceptionMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        // Other standard exceptions: what() is read as local 8-bit text.
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

void guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ShowErrorBox(exceptionMessage(std::current_exception()));
    }
}

bool OpenUrl(const QString& url)
{
    seams::Recorder& seam = seams::recorder();
    if (seam.active) {
        seam.openedUrls << url;
        return true;
    }
    return QDesktopServices::openUrl(QUrl(url));
}

bool StartProgram(const QString& baseName)
{
    seams::Recorder& seam = seams::recorder();
    if (seam.active) {
        seam.startedPrograms << baseName;
        return true;
    }
    const QString directory = QCoreApplication::applicationDirPath();
    return QProcess::startDetached(QDir(directory).filePath(baseName), {}, directory);
}
