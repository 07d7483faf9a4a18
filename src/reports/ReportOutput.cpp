/*
 * Sends finished DetailReports to their destination. While the test seam records, the reports are
 * drawn into an in-memory PDF and a job line is recorded instead. Otherwise a high-resolution
 * Letter printer is set up, then either painted after the print dialog is accepted or painted by
 * the preview dialog whenever it asks. The timestamp is taken once per call, so every page and
 * every preview repaint show the same time.
 */
#include "reports/ReportOutput.h"

#include "app/Help.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "core/AppError.h"
#include "reports/ReportRenderer.h"

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

namespace {

QString jobText(const QList<DetailReport>& reports, ReportDevice device, int pages)
{
    QStringList titles;
    for (const DetailReport& report : reports)
        titles << QStringLiteral("%1 #%2").arg(report.title).arg(report.key);
    // One page gives "Screen: Vendor Details #4, 1 page"; any other count uses "pages".
    return QStringLiteral("%1: %2, %3 %4")
        .arg(device == ReportDevice::Printer ? QStringLiteral("Printer") : QStringLiteral("Screen"),
            titles.join(QStringLiteral(", ")))
        .arg(pages)
        .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

// A printer set up for the reports: Letter paper, the layout's own margins, job "Report".
void prepare(QPrinter& printer)
{
    printer.setDocName(QStringLiteral("Report"));
    // With full-page painting the origin is the paper's corner, so the layout's own millimetre
    // margins are the only margins.
    printer.setFullPage(true);
    prepareReportDevice(printer);
}

} // namespace

void outputReports(const QList<DetailReport>& reports, ReportDevice device, QWidget* parent)
{
    if (reports.isEmpty())
        return;
    const QDateTime printedAt = QDateTime::currentDateTime();
    seams::Recorder& seam = seams::recorder();
    if (seam.active) {
        // Drawn for real, into memory, so that a test sees every page made.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        prepareReportDevice(writer);
        seam.printJobs << jobText(reports, device, paintReports(writer, reports, printedAt));
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    prepare(printer);
    if (device == ReportDevice::Printer) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Print %1").arg(reports.first().title));
        setHelpContext(&dialog, kReportHelpContext);
        // If the dialog is cancelled, nothing is painted and nothing is raised.
        if (dialog.exec() == QDialog::Accepted)
            paintReports(printer, reports, printedAt);
        return;
    }

    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(reports.size() == 1 ? reports.first().title : QStringLiteral("Reports"));
    setHelpContext(&preview, kReportHelpContext);
    // paintRequested fires on every preview repaint, so the pages are laid out anew each time. The
    // references to reports and printedAt stay valid because exec returns before this function
    // does.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&reports, &printedAt](QPrinter* target) {
        guarded([&] { paintReports(*target, reports, printedAt); });
    });
    // Large enough to read a whole page, and never larger than the screen.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // Ninety percent of the available screen, capped at 900 by 1000 pixels: on a 1280 by 800
        // screen this gives 900 by 720.
        preview.resize(std::min(900, room.width() * 9 / 10), std::min(1000, room.height() * 9 / 10));
    }
    preview.exec();
}
