#include "app/Notice.h"

#include "app/AppError.h"
#include "app/Seams.h"
#include "app/Settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

int ShowNotice(const QString& text, bool askOkCancel)
{
    seams::Recorder& seam = seams::recorder();
    if (seam.active) {
        seam.notices << text;
        if (!askOkCancel)
            return 1;
        int answer = 1;
        if (!seam.noticeAnswers.empty()) {
            answer = seam.noticeAnswers.front();
            seam.noticeAnswers.pop_front();
        }
        return answer == 2 ? 2 : 1;
    }

    QWidget* parent = QApplication::activeWindow();
    if (!askOkCancel) {
        QMessageBox box(QMessageBox::Information, QLatin1String(kApplicationTitle), text, QMessageBox::Ok, parent);
        box.exec();
        return 1;
    }
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok ? 1 : 2;
}

void ShowErrorBox(const QString& message)
{
    seams::Recorder& seam = seams::recorder();
    if (seam.active) {
        seam.errors << message;
        return;
    }
    QMessageBox box(QMessageBox::Critical, QLatin1String(kApplicationTitle), message, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

QString exceptionMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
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
