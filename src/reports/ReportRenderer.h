#pragma once

#include "reports/DetailReport.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QRectF>

class QPaintDevice;
class QPainter;
class QPagedPaintDevice;

// Detail reports laid out on Letter pages in millimetres: on each report's first page a title
// band, then the detail band that runs over as many pages as its rows and lists need, and a
// footer band on every page. Positions are millimetres from the paper's top left corner.
namespace reportpage {
inline constexpr double kWidth = 215.9;
inline constexpr double kHeight = 279.401;
inline constexpr double kMargin = 6.35;
inline constexpr double kTitleHeight = 19.315;
inline constexpr double kFooterHeight = 7.144;
// The lowest point the detail band may reach on a page.
inline constexpr double kDetailBottom = kHeight - kMargin - kFooterHeight;
} // namespace reportpage

struct ReportPageText {
    QFont font;
    QRectF rect; // one line of text, or the title's box
    QString text;
    QColor color = Qt::black;
    int flags = 0; // Qt::AlignmentFlag values
};

struct ReportPageRule {
    QLineF line;
    double points = 1.5; // thickness
    QColor color = Qt::black;
};

struct ReportPageBox {
    QRectF rect;
    enum class Fill { Logo } fill = Fill::Logo;
};

struct ReportPage {
    int report = 0; // index of the report in the list laid out
    int number = 1; // page number within that report
    int count = 1; // pages of that report
    QList<ReportPageText> texts;
    QList<ReportPageRule> rules;
    QList<ReportPageBox> boxes;
};

// Lays the reports out; text is measured with the device's fonts and resolution. Each
// report starts on a page of its own and numbers its pages on its own.
QList<ReportPage> layoutReports(const QList<DetailReport>& reports, const QPaintDevice& device,
    const QDateTime& printedAt);

// Gives the device Letter paper without margins of its own (the layout keeps them).
void prepareReportDevice(QPagedPaintDevice& device);

// Paints one laid-out page on a device of the resolution it was laid out for.
void paintReportPage(QPainter& painter, const ReportPage& page, const QPaintDevice& device);

// Lays the reports out for the device and paints every page on it; returns the pages painted.
// Raises AppError when the device cannot be painted on.
int paintReports(QPagedPaintDevice& device, const QList<DetailReport>& reports, const QDateTime& printedAt);

// Writes the reports as one PDF file; the file is replaced only once it is complete.
// Returns the number of pages. Raises AppError naming the file when it cannot be written.
int writeReportsPdf(const QList<DetailReport>& reports, const QString& fileName,
    const QDateTime& printedAt = QDateTime::currentDateTime());
