/*
 * Builds the DetailReport of one inventory record. loadDetailReport sets the kind, title and key,
 * then hands off to one loader per kind. Each loader reads the main record with reportMainQuery
 * and, only when a row comes back, sets found and name and appends caption/value fields, column
 * lists or media blocks. Helpers turn SQL NULL into empty text, and dates go through
 * reportDateText. Every x value is a millimetre offset that the renderer uses as it stands.
 */
#include "reports/DetailReport.h"

#include "data/Database.h"

#include <QDate>
#include <QLocale>
#include <QSqlRecord>

namespace {

using Placement = ReportField::Placement;

// The record's fields by name, from the first row of a query; empty when there is none.
QSqlRecord firstRow(const Connection& connection, const QString& sql, int key)
{
    // Only the first row is used, so any further rows with the same key are ignored.
    QSqlQuery query = connection.run(sql, {key});
    if (!query.next())
        return {};
    return query.record();
}

QString text(const QSqlRecord& row, const char* field)
{
    // A NULL column, or a name absent from the row (an invalid variant, which isNull also
    // reports), prints as empty text.
    const QVariant value = row.value(QLatin1String(field));
    return value.isNull() ? QString() : value.toString();
}

// The "Organisation" of the vendor whose "ID" is the record's "VendorID".
QString vendorName(const Connection& connection, const QSqlRecord& row)
{
    // No VendorID gives an empty name without a second query, and a VendorID that matches no
    // vendor also gives an empty name.
    const QVariant vendor = row.value(QStringLiteral("VendorID"));
    if (vendor.isNull())
        return {};
    QSqlQuery query = connection.run(QStringLiteral("SELECT \"Organisation\" FROM \"Vendors\" WHERE \"ID\" = ?"),
        {vendor.toInt()});
    return query.next() ? query.value(0).toString() : QString();
}

// captionX keeps the ReportField default of 1.323 mm, and only the value's x and placement vary
// per field.
ReportField field(const QString& caption, const QString& value, double valueX, Placement placement = Placement::Beside)
{
    ReportField f;
    f.caption = caption;
    f.value = value;
    f.valueX = valueX;
    f.placement = placement;
    return f;
}

// Each line holds exactly `columns` texts in select-list order, so cell c lines up with the
// caption of column c; NULL cells are empty.
QList<QStringList> rowsOf(const Connection& connection, const QString& sql, int key, int columns)
{
    QList<QStringList> rows;
    QSqlQuery query = connection.run(sql, {key});
    while (query.next()) {
        QStringList line;
        for (int c = 0; c < columns; ++c)
            line << (query.value(c).isNull() ? QString() : query.value(c).toString());
        rows << line;
    }
    return rows;
}

void loadMachine(const Connection& connection, DetailReport& report)
{
    const QSqlRecord row = firstRow(connection, reportMainQuery(report.kind), report.key);
    if (row.isEmpty())
        return;
    report.found = true;
    report.name = text(row, "Name");
    // The value column's offset, shared by every field of this report and equal to the ReportField
    // default.
    const double x = 27.252;
    // Here captions double as column names, so each must match its Computers column exactly, as
    // "Serial Number" does.
    for (const char* name : {"Name", "Description", "Serial Number", "Location", "Desk/User", "Make", "Model"})
        report.fields << field(QLatin1String(name), text(row, name), x);
    // These fields are added one by one because dates are formatted and Vendor is looked up. Notes
    // alone is placed Below, across the full width.
    report.fields << field(QStringLiteral("Purchase Date"), reportDateText(row.value(QStringLiteral("Purchase Date"))), x)
                  << field(QStringLiteral("Warranty Details"), text(row, "Warranty Details"), x)
                  << field(QStringLiteral("Next Service"), reportDateText(row.value(QStringLiteral("Next Service"))), x)
                  << field(QStringLiteral("Status"), text(row, "Status"), x)
                  << field(QStringLiteral("Vendor"), vendorName(connection, row), x)
                  << field(QStringLiteral("Notes"), text(row, "Notes"), x, Placement::Below);

    ReportList parts;
    parts.heading = QStringLiteral("Parts");
    // Each column runs from its x up to the next column's x; the last one runs to the right edge
    // of the text.
    parts.columns = {{QStringLiteral("Description"), 7.673}, {QStringLiteral("Make"), 74.613},
        {QStringLiteral("Model"), 141.552}};
    parts.rows = rowsOf(connection,
        QStringLiteral("SELECT \"Description\", \"Make\", \"Model\" FROM \"Components\" WHERE \"ComputerID\" = ? "
                       "ORDER BY \"ID\""),
        report.key, 3);
    ReportList software;
    software.heading = QStringLiteral("Installed Software");
    software.columns = {{QStringLiteral("Publisher"), 7.673}, {QStringLiteral("Product"), 41.804},
        {QStringLiteral("Version"), 75.936}};
    // The LEFT JOIN keeps an installation whose product row is missing, and its three cells then
    // come out empty.
    software.rows = rowsOf(connection,
        QStringLiteral("SELECT p.\"Publisher\", p.\"ProductName\", p.\"Version\" FROM \"InstalledSoftware\" i "
                       "LEFT JOIN \"SoftwareProducts\" p ON p.\"ProductID\" = i.\"ProductID\" "
                       "WHERE i.\"ComputerID\" = ? ORDER BY i.\"ID\""),
        report.key, 3);
    // Parts print above installed software because this append order is the order the renderer
    // follows.
    report.lists << parts << software;
}

void loadPart(const Connection& connection, DetailReport& report)
{
    const QSqlRecord row = firstRow(connection, reportMainQuery(report.kind), report.key);
    if (row.isEmpty())
        return;
    report.found = true;
    // A part's report name is its Description.
    report.name = text(row, "Description");
    const double x = 27.252;
    // Unlike a machine's Notes, a part's Notes stays Beside, so it wraps next to its caption.
    report.fields << field(QStringLiteral("Description"), text(row, "Description"), x)
                  << field(QStringLiteral("Serial Number"), text(row, "Serial Number"), x)
                  << field(QStringLiteral("Vendor"), vendorName(connection, row), x)
                  << field(QStringLiteral("Make"), text(row, "Make"), x)
                  << field(QStringLiteral("Model"), text(row, "Model"), x)
                  << field(QStringLiteral("Purchase Date"), reportDateText(row.value(QStringLiteral("Purchase Date"))), x)
                  << field(QStringLiteral("Warranty Details"), text(row, "Warranty Details"), x)
                  << field(QStringLiteral("Notes"), text(row, "Notes"), x);
}

void loadProduct(const Connection& connection, DetailReport& report)
{
    const QSqlRecord row =
        firstRow(connection, reportMainQuery(report.kind), report.key);
    if (row.isEmpty())
        return;
    report.found = true;
    report.name = text(row, "ProductName");
    // The captions here are shorter, so values start further left than the 27.252 mm used for
    // machines and parts.
    const double x = 23.283;
    report.fields << field(QStringLiteral("Publisher"), text(row, "Publisher"), x)
                  << field(QStringLiteral("Product"), text(row, "ProductName"), x)
                  << field(QStringLiteral("Version"), text(row, "Version"), x)
                  << field(QStringLiteral("Platform"), text(row, "Platform"), x)
                  << field(QStringLiteral("Notes"), text(row, "Notes"), x, Placement::Below);

    ReportBlocks media;
    media.heading = QStringLiteral("Media");
    // The vendor's Organisation is joined into this one query, so each medium needs no separate
    // lookup; a medium with no matching vendor gets an empty Vendor.
    QSqlQuery query = connection.run(
        QStringLiteral("SELECT m.\"Media\", m.\"SerialNo\", m.\"Licenses\", v.\"Organisation\", m.\"Notes\" "
                       "FROM \"SoftwareMedia\" m LEFT JOIN \"Vendors\" v ON v.\"ID\" = m.\"VendorID\" "
                       "WHERE m.\"ProductID\" = ? ORDER BY m.\"MediaID\""),
        {report.key});
    while (query.next()) {
        const auto value = [&query](int column) {
            return query.value(column).isNull() ? QString() : query.value(column).toString();
        };
        QList<ReportField> block;
        // captions[c] labels column c of the select list, so reordering one means reordering the
        // other.
        const QString captions[] = {QStringLiteral("Media"), QStringLiteral("SerialNo"), QStringLiteral("Licenses"),
            QStringLiteral("Vendor"), QStringLiteral("Notes")};
        for (int c = 0; c < 5; ++c) {
            // The fifth value, Notes, goes in a Box 13.229 mm high that the renderer never
            // enlarges. The others are Beside, with values at 26.194 mm and captions indented to
            // 10.319 mm.
            ReportField f = field(captions[c], value(c), 26.194, c == 4 ? Placement::Box : Placement::Beside);
            f.captionX = 10.319;
            if (c == 4)
                f.boxHeight = 13.229;
            block << f;
        }
        media.blocks << block;
    }
    // Media is appended even when the product has none, so its heading still prints with no blocks
    // under it.
    report.blockLists << media;
}

void loadVendor(const Connection& connection, DetailReport& report)
{
    const QSqlRecord row = firstRow(connection, reportMainQuery(report.kind), report.key);
    if (row.isEmpty())
        return;
    report.found = true;
    report.name = text(row, "Organisation");
    const double x = 22.225;
    // Every vendor caption is also its column name, and none is a date or a lookup.
    for (const char* name : {"Organisation", "Contact", "Phone", "Fax", "E-mail", "Notes"})
        report.fields << field(QLatin1String(name), text(row, name), x);
}

} // namespace

QString reportTitle(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Machine:
        return QStringLiteral("Machine Details");
    case ReportKind::Part:
        return QStringLiteral("Part Details");
    case ReportKind::Product:
        return QStringLiteral("Product Details");
    case ReportKind::Vendor:
        return QStringLiteral("Vendor Details");
    }
    // Reached only by a value outside the enumerators; the result is then an empty title.
    return {};
}

QString reportMainQuery(ReportKind kind)
{
    // Each query binds the key as its one positional parameter: products match on ProductID, the
    // other kinds on ID.
    switch (kind) {
    case ReportKind::Machine:
        return QStringLiteral("SELECT * FROM \"Computers\" WHERE \"ID\" = ?");
    case ReportKind::Part:
        return QStringLiteral("SELECT * FROM \"Components\" WHERE \"ID\" = ?");
    case ReportKind::Product:
        return QStringLiteral("SELECT * FROM \"SoftwareProducts\" WHERE \"ProductID\" = ?");
    case ReportKind::Vendor:
        return QStringLiteral("SELECT * FROM \"Vendors\" WHERE \"ID\" = ?");
    }
    return {};
}

QString reportRecordWord(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Machine:
        return QStringLiteral("machine");
    case ReportKind::Part:
        return QStringLiteral("part");
    case ReportKind::Product:
        return QStringLiteral("software product");
    case ReportKind::Vendor:
        return QStringLiteral("vendor");
    }
    return {};
}

QString reportDateText(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    // Only the leading yyyy-MM-dd part is parsed, so a stored value with a time after the date
    // still reads as that date; any other text prints unchanged.
    const QDate date = QDate::fromString(stored.toString().left(10), Qt::ISODate);
    if (!date.isValid())
        return stored.toString();
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A short format with a two-digit year is widened, so "dd/MM/yy" becomes "dd/MM/yyyy"; a
    // format that already holds yyyy is left as it is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return QLocale().toString(date, format);
}

DetailReport loadDetailReport(const Connection& connection, ReportKind kind, int key)
{
    // The kind, title and key are set before loading, so a missing record still prints its title
    // and key.
    DetailReport report;
    report.kind = kind;
    report.title = reportTitle(kind);
    report.key = key;
    switch (kind) {
    case ReportKind::Machine:
        loadMachine(connection, report);
        break;
    case ReportKind::Part:
        loadPart(connection, report);
        break;
    case ReportKind::Product:
        loadProduct(connection, report);
        break;
    case ReportKind::Vendor:
        loadVendor(connection, report);
        break;
    }
    // found is set only by a loader that got a row. Machine 12 with no row, for example, gives
    // "There is no machine with the key 12 in the inventory; it may have been deleted."
    if (!report.found)
        report.missing = QStringLiteral("There is no %1 with the key %2 in the inventory; it may have been deleted.")
                             .arg(reportRecordWord(kind))
                             .arg(key);
    return report;
}
