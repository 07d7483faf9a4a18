#include "reports/ReportRenderer.h"

#include "core/AppError.h"
#include "core/Settings.h"

#include <QDir>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>

using namespace reportpage;

namespace {

// Band geometry, relative to the left edge of the printable area and the top of the band.
constexpr double kLeft = kMargin; // x of the printable area on the paper
constexpr double kRuleX = 1.323;
constexpr double kRuleWidth = 200.555;
constexpr double kRightEdge = kRuleX + kRuleWidth; // rightmost point of any text
constexpr double kRowPitch = 5.556;
constexpr double kFirstRow = 2.646;
constexpr double kNavyRuleY = 1.323;
constexpr double kFooterRuleY = 5.821;
constexpr double kListGap = 3.0; // space above a list's heading
constexpr double kCellGap = 1.5; // space kept between the columns of a list
const QColor kNavy(0, 0, 128);

QFont reportFont(double points, bool bold = false, bool italic = false, bool underline = false)
{
    // Liberation Sans has the widths the layout was drawn for; DejaVu Sans stands in without it.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QFont fitFont(const QString& text, QFont font, double width, const QPaintDevice& device)
{
    const double room = width * device.logicalDpiX() / 25.4;
    const double needed = QFontMetricsF(font, &device).horizontalAdvance(text);
    if (needed > room && needed > 0)
        font.setPointSizeF(std::max(5.0, font.pointSizeF() * room / needed * 0.98));
    return font;
}

// Places the pages of one report: a cursor that moves down the detail band and opens a new
// page when something does not fit on the current one.
class Flow {
public:
    Flow(const QPaintDevice& device, QList<ReportPage>& pages, int report)
        : m_device(device), m_pages(pages), m_report(report)
    {
        m_first = static_cast<int>(m_pages.size());
        openPage(true);
    }

    // Height of one line of a font, in millimetres.
    double lineHeight(const QFont& font) const { return toMm(QFontMetricsF(font, &m_device).lineSpacing()); }

    // The text broken into lines no wider than `width` millimetres; a word longer than the
    // line is broken inside it. Always at least one line.
    QStringList wrap(const QString& text, const QFont& font, double width) const
    {
        QStringList lines;
        const double widthPx = fromMm(width);
        const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
        for (const QString& paragraph : paragraphs) {
            QTextLayout layout(paragraph, font, &m_device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            bool any = false;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(widthPx);
                lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
                any = true;
            }
            layout.endLayout();
            if (!any)
                lines << QString();
        }
        return lines;
    }

    // The font, made smaller where needed so that the text fits the width on one line.
    QFont fitted(const QString& text, QFont font, double width) const
    {
        return fitFont(text, std::move(font), width, m_device);
    }

    // The text cut to fit the width, ending in an ellipsis when it had to be cut.
    QString elide(const QString& text, const QFont& font, double width) const
    {
        return QFontMetricsF(font, &m_device).elidedText(text, Qt::ElideRight, fromMm(width));
    }

    double y() const { return m_y; }
    void advance(double height) { m_y += height; }
    bool fits(double height) const { return m_y + height <= kDetailBottom + 1e-6; }
    // Starts a new page unless `height` fits below the cursor (or the page is still empty).
    bool ensure(double height)
    {
        if (fits(height) || m_y <= m_top + 1e-6)
            return false;
        openPage(false);
        return true;
    }
    void openPage(bool first)
    {
        ReportPage page;
        page.report = m_report;
        m_pages << page;
        m_top = kMargin + (first ? kTitleHeight : 0.0);
        m_y = m_top;
    }

    void text(double x, double top, double width, double height, const QString& text, const QFont& font,
        int flags = Qt::AlignLeft | Qt::AlignTop, const QColor& color = Qt::black)
    {
        m_pages.last().texts << ReportPageText{font, QRectF(kLeft + x, top, width, height), text, color, flags};
    }
    void rule(double x, double top, double width, const QColor& color, double points = 1.5)
    {
        m_pages.last().rules << ReportPageRule{QLineF(kLeft + x, top, kLeft + x + width, top), points, color};
    }

    // The pages of this report, numbered now that their count is known.
    void finish()
    {
        const int count = static_cast<int>(m_pages.size()) - m_first;
        for (int i = m_first; i < m_pages.size(); ++i) {
            m_pages[i].number = i - m_first + 1;
            m_pages[i].count = count;
        }
    }

    double toMm(double px) const { return px * 25.4 / m_device.logicalDpiY(); }
    double fromMm(double mm) const { return mm * m_device.logicalDpiX() / 25.4; }

private:
    const QPaintDevice& m_device;
    QList<ReportPage>& m_pages;
    int m_report;
    int m_first = 0;
    double m_top = 0;
    double m_y = 0;
};

// One caption/value row: the value wrapped beside the caption, or below it across the width.
// Lines that do not fit on the page go on to the next.
void placeField(Flow& flow, const ReportField& field)
{
    const QFont captionFont = reportFont(8, true);
    const QFont valueFont = reportFont(8);
    const double line = flow.lineHeight(valueFont);
    const double gap = std::max(0.0, kRowPitch - line);

    if (field.placement == ReportField::Placement::Box) {
        const double width = kRightEdge - field.valueX;
        QStringList lines = flow.wrap(field.value, valueFont, width);
        const int room = std::max(1, static_cast<int>(field.boxHeight / line));
        if (lines.size() > room) {
            // The box does not grow: its last line shows that the text goes on.
            const QString rest = lines[room - 1] + QLatin1Char(' ') + lines[room];
            lines = lines.mid(0, room);
            lines.last() = flow.elide(rest, valueFont, width);
        }
        const double height = std::max(field.boxHeight, kRowPitch);
        flow.ensure(height);
        const double top = flow.y();
        const double captionRoom = field.valueX - field.captionX - 0.5;
        flow.text(field.captionX, top, captionRoom, line, field.caption,
            flow.fitted(field.caption, captionFont, captionRoom));
        for (int i = 0; i < lines.size(); ++i)
            flow.text(field.valueX, top + i * line, width, line, lines[i], valueFont);
        flow.advance(height);
        return;
    }

    const bool below = field.placement == ReportField::Placement::Below;
    const double x = below ? kRuleX : field.valueX;
    const double width = kRightEdge - x;
    const QStringList lines = field.value.isEmpty() && below ? QStringList() : flow.wrap(field.value, valueFont, width);
    flow.ensure(below ? kRowPitch : line + gap);
    const double captionRoom = below ? kRuleWidth : field.valueX - field.captionX - 0.5;
    flow.text(field.captionX, flow.y(), captionRoom, line, field.caption,
        flow.fitted(field.caption, captionFont, captionRoom));
    if (below)
        flow.advance(line);
    for (const QString& text : lines) {
        flow.ensure(line);
        flow.text(x, flow.y(), width, line, text, valueFont);
        flow.advance(line);
    }
    flow.advance(gap);
}

void placeColumnHeadings(Flow& flow, const ReportList& list)
{
    const QFont font = reportFont(11, true, true, true);
    const double line = flow.lineHeight(font);
    for (int c = 0; c < list.columns.size(); ++c) {
        const double end = c + 1 < list.columns.size() ? list.columns[c + 1].x : kRightEdge;
        flow.text(list.columns[c].x, flow.y(), end - list.columns[c].x, line, list.columns[c].caption,
            flow.fitted(list.columns[c].caption, font, end - list.columns[c].x - kCellGap));
    }
    flow.advance(line + 0.5);
}

// A list: its heading, the column headings (again on every page it runs onto) and its rows,
// each cell wrapped within its column so that nothing is cut.
void placeList(Flow& flow, const ReportList& list)
{
    const QFont headingFont = reportFont(11, true);
    const QFont columnFont = reportFont(11, true, true, true);
    const QFont rowFont = reportFont(8);
    const double headingLine = flow.lineHeight(headingFont);
    const double columnLine = flow.lineHeight(columnFont) + 0.5;
    const double line = flow.lineHeight(rowFont);

    // The heading stays with its column headings and first row.
    flow.advance(kListGap);
    flow.ensure(headingLine + columnLine + line);
    flow.text(kRuleX, flow.y(), kRuleWidth, headingLine, list.heading, headingFont);
    flow.advance(headingLine);
    placeColumnHeadings(flow, list);

    for (const QStringList& row : list.rows) {
        QList<QStringList> cells;
        qsizetype height = 1;
        for (int c = 0; c < list.columns.size(); ++c) {
            const double end = c + 1 < list.columns.size() ? list.columns[c + 1].x - kCellGap : kRightEdge;
            cells << flow.wrap(row.value(c), rowFont, end - list.columns[c].x);
            height = std::max(height, cells.last().size());
        }
        if (flow.ensure(height * line))
            placeColumnHeadings(flow, list);
        for (int c = 0; c < cells.size(); ++c) {
            const double end = c + 1 < list.columns.size() ? list.columns[c + 1].x - kCellGap : kRightEdge;
            for (int i = 0; i < cells[c].size(); ++i)
                flow.text(list.columns[c].x, flow.y() + i * line, end - list.columns[c].x, line, cells[c][i], rowFont);
        }
        flow.advance(height * line);
    }
}

// Records shown as blocks of rows, each under a navy rule and kept on one page.
void placeBlocks(Flow& flow, const ReportBlocks& list)
{
    const QFont headingFont = reportFont(11, true);
    const double headingLine = flow.lineHeight(headingFont);
    const double line = flow.lineHeight(reportFont(8));
    const auto blockHeight = [line](const QList<ReportField>& block) {
        double height = kFirstRow;
        for (const ReportField& field : block)
            height += field.placement == ReportField::Placement::Box ? std::max(field.boxHeight, kRowPitch)
                                                                      : std::max(kRowPitch, line);
        return height;
    };
    flow.advance(kListGap);
    flow.ensure(headingLine + (list.blocks.isEmpty() ? 0 : blockHeight(list.blocks.first())));
    flow.text(kRuleX, flow.y(), kRuleWidth, headingLine, list.heading, headingFont);
    flow.advance(headingLine);
    for (const QList<ReportField>& block : list.blocks) {
        flow.ensure(blockHeight(block));
        const double x = block.isEmpty() ? kRuleX : block.first().captionX;
        flow.rule(x, flow.y() + kNavyRuleY, kRightEdge - x, kNavy);
        flow.advance(kFirstRow);
        for (const ReportField& field : block)
            placeField(flow, field);
    }
}

void placeReport(Flow& flow, const DetailReport& report)
{
    // The detail band opens with a navy rule across the page.
    flow.rule(kRuleX, flow.y() + kNavyRuleY, kRuleWidth, kNavy);
    flow.advance(kFirstRow);
    if (!report.found) {
        const QFont font = reportFont(10);
        const double line = flow.lineHeight(font);
        for (const QString& text : flow.wrap(report.missing, font, kRuleWidth)) {
            flow.text(kRuleX, flow.y(), kRuleWidth, line, text, font);
            flow.advance(line);
        }
        return;
    }
    for (const ReportField& field : report.fields)
        placeField(flow, field);
    for (const ReportList& list : report.lists)
        placeList(flow, list);
    for (const ReportBlocks& blocks : report.blockLists)
        placeBlocks(flow, blocks);
}

QString printedText(const QDateTime& when)
{
    return reportDateText(when.date().toString(Qt::ISODate)) + QLatin1Char(' ')
        + QLocale().toString(when.time(), QLocale::ShortFormat);
}

// The title band of a report's first page and the footer band of every page.
void placeBands(QList<ReportPage>& pages, const QList<DetailReport>& reports, const QDateTime& printedAt,
    const QPaintDevice& device)
{
    for (ReportPage& page : pages) {
        if (page.number == 1) {
            const QString& title = reports[page.report].title;
            page.texts << ReportPageText{fitFont(title, reportFont(36, true, true), 113.506, device),
                QRectF(kLeft + 1.323, kMargin + 2.910, 113.506, 14.552), title, Qt::black,
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip};
            page.boxes << ReportPageBox{QRectF(kLeft + 114.829, kMargin, 88.636, kTitleHeight)};
            page.texts << ReportPageText{reportFont(10, true), QRectF(kLeft + 123.825, kMargin + 14.288, 60, 4.6),
                QString::fromLatin1(kApplicationTitle), Qt::white, Qt::AlignLeft | Qt::AlignTop};
        }
        const double top = kDetailBottom;
        const QFont font = reportFont(9);
        page.texts << ReportPageText{font, QRectF(kLeft + kRuleX, top + 0.6, 100, 4.4), printedText(printedAt), Qt::black,
            Qt::AlignLeft | Qt::AlignTop};
        page.texts << ReportPageText{font, QRectF(kLeft + 150, top + 0.6, kRightEdge - 150, 4.4),
            QStringLiteral("Page %1 of %2").arg(page.number).arg(page.count), Qt::black, Qt::AlignRight | Qt::AlignTop};
        page.rules << ReportPageRule{QLineF(kLeft + kRuleX, top + kFooterRuleY, kLeft + kRightEdge, top + kFooterRuleY),
            1.5, Qt::black};
    }
}

// The logo of the title band: a banner drawn to fill its box.
void paintLogo(QPainter& painter, const QRectF& box)
{
    painter.save();
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor(0x10, 0x2a, 0x5c));
    gradient.setColorAt(1, QColor(0x1d, 0x7f, 0x8c));
    painter.fillRect(box, gradient);
    painter.setClipRect(box);
    painter.setPen(Qt::NoPen);
    const double h = box.height();
    for (int i = 0; i < 4; ++i) {
        QPainterPath band;
        const double x = box.left() + box.width() * (0.08 + 0.11 * i);
        band.moveTo(x, box.bottom());
        band.lineTo(x + h * 0.55, box.top());
        band.lineTo(x + h * 0.85, box.top());
        band.lineTo(x + h * 0.3, box.bottom());
        band.closeSubpath();
        painter.setBrush(QColor(255, 255, 255, 28 + 14 * i));
        painter.drawPath(band);
    }
    painter.restore();
}

} // namespace

QList<ReportPage> layoutReports(const QList<DetailReport>& reports, const QPaintDevice& device,
    const QDateTime& printedAt)
{
    QList<ReportPage> pages;
    for (int r = 0; r < reports.size(); ++r) {
        Flow flow(device, pages, r);
        placeReport(flow, reports[r]);
        flow.finish();
    }
    placeBands(pages, reports, printedAt, device);
    return pages;
}

void prepareReportDevice(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
        QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
}

void paintReportPage(QPainter& painter, const ReportPage& page, const QPaintDevice& device)
{
    // Millimetres to device pixels; fonts keep their point sizes, so they are not scaled.
    const double sx = device.logicalDpiX() / 25.4;
    const double sy = device.logicalDpiY() / 25.4;
    const auto toDevice = [sx, sy](const QRectF& mm) {
        return QRectF(mm.left() * sx, mm.top() * sy, mm.width() * sx, mm.height() * sy);
    };
    for (const ReportPageBox& box : page.boxes)
        paintLogo(painter, toDevice(box.rect));
    for (const ReportPageRule& rule : page.rules) {
        painter.setPen(QPen(rule.color, rule.points * device.logicalDpiY() / 72.0));
        painter.drawLine(QLineF(rule.line.x1() * sx, rule.line.y1() * sy, rule.line.x2() * sx, rule.line.y2() * sy));
    }
    for (const ReportPageText& text : page.texts) {
        painter.setFont(text.font);
        painter.setPen(text.color);
        painter.drawText(toDevice(text.rect), text.flags | Qt::TextSingleLine, text.text);
    }
}

int paintReports(QPagedPaintDevice& device, const QList<DetailReport>& reports, const QDateTime& printedAt)
{
    const QList<ReportPage> pages = layoutReports(reports, device, printedAt);
    QPainter painter;
    if (!painter.begin(&device))
        throw AppError(QStringLiteral("The report could not be printed: the printer or file refused it."));
    painter.setRenderHint(QPainter::Antialiasing);
    // Paper smaller than Letter (A4 chosen in the print dialog) gets the whole page, made smaller.
    const double fit = std::min({1.0, device.width() / (kWidth * device.logicalDpiX() / 25.4),
        device.height() / (kHeight * device.logicalDpiY() / 25.4)});
    if (fit < 0.999)
        painter.scale(fit, fit);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            throw AppError(QStringLiteral("The report could not be printed: no new page could be started."));
        paintReportPage(painter, pages[i], device);
    }
    painter.end();
    return static_cast<int>(pages.size());
}

int writeReportsPdf(const QList<DetailReport>& reports, const QString& fileName, const QDateTime& printedAt)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("The report could not be saved as %1: %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QString::fromLatin1(kApplicationTitle));
        writer.setTitle(reports.size() == 1 ? reports.first().title : QStringLiteral("Report"));
        prepareReportDevice(writer);
        pages = paintReports(writer, reports, printedAt);
    }
    if (!file.commit())
        throw AppError(QStringLiteral("The report could not be saved as %1: %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return pages;
}
