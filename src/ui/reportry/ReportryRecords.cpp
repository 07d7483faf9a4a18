/*
 * Turns a ReportryFilter into one SQL statement and keeps the rows it returns as a read-only table
 * model. sqlOf gives, per kind, the select text, the searched expressions, the vendor and location
 * conditions and the ordering. load joins the conditions that apply, binds their values in the
 * same order, reads every row, and only then resets the model. Each row keeps its key apart from
 * its cell texts, so the window can keep choices and fetch reports by key.
 */
#include "ui/reportry/ReportryRecords.h"

#include "data/Database.h"
#include "data/SqlDialect.h"

namespace {

// A LIKE pattern that finds the text anywhere, its own wildcard characters taken literally.
QString containing(const QString& text)
{
    QString escaped = text;
    // Backslash is doubled first, so the backslashes added for % and _ are not doubled again;
    // 50%_off becomes 50\%\_off, which the ESCAPE '\' written by load reads literally.
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'%', QLatin1String("\\%")).replace(u'_', QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The select's columns after the key must match columnsOf in number and order, because load reads
// exactly as many cells as there are captions.
struct KindSql {
    QString select; // the key first, then the columns' texts
    QStringList searched; // expressions the typed text is looked for in
    QString vendor; // condition on the vendor, its key bound once
    QString location; // condition on the location, bound once; empty: no location
    QString orderName; // ordered by it without regard to case, then by the key
    QString orderKey;
};

// A kind outside the four cases gets empty pieces. A product passes the vendor test when any of
// its media rows has that vendor.
KindSql sqlOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Machine:
        return {QStringLiteral("SELECT c.\"ID\", c.\"Name\", c.\"Description\", c.\"Location\", c.\"Desk/User\", "
                               "v.\"Organisation\" FROM \"Computers\" c LEFT JOIN \"Vendors\" v ON v.\"ID\" = c.\"VendorID\""),
            {QStringLiteral("c.\"Name\""), QStringLiteral("c.\"Description\""), QStringLiteral("c.\"Serial Number\""),
                QStringLiteral("c.\"Location\""), QStringLiteral("c.\"Desk/User\""), QStringLiteral("c.\"Make\""),
                QStringLiteral("c.\"Model\"")},
            QStringLiteral("c.\"VendorID\" = ?"), QStringLiteral("c.\"Location\" = ?"),
            QStringLiteral("c.\"Name\""), QStringLiteral("c.\"ID\"")};
    // A part whose ComputerID is negative or NULL shows Spare in the Machine column. Its location
    // comes from the joined machine, so a location test only lets fitted parts through.
    case ReportKind::Part:
        return {QStringLiteral("SELECT p.\"ID\", p.\"Description\", p.\"Serial Number\", "
                               "CASE WHEN p.\"ComputerID\" < 0 OR p.\"ComputerID\" IS NULL THEN 'Spare' "
                               "ELSE c.\"Name\" END, c.\"Location\", v.\"Organisation\" FROM \"Components\" p "
                               "LEFT JOIN \"Computers\" c ON c.\"ID\" = p.\"ComputerID\" "
                               "LEFT JOIN \"Vendors\" v ON v.\"ID\" = p.\"VendorID\""),
            {QStringLiteral("p.\"Description\""), QStringLiteral("p.\"Serial Number\""), QStringLiteral("p.\"Make\""),
                QStringLiteral("p.\"Model\""), QStringLiteral("c.\"Name\"")},
            QStringLiteral("p.\"VendorID\" = ?"), QStringLiteral("c.\"Location\" = ?"),
            QStringLiteral("p.\"Description\""), QStringLiteral("p.\"ID\"")};
    case ReportKind::Product:
        return {QStringLiteral("SELECT s.\"ProductID\", s.\"ProductName\", s.\"Publisher\", s.\"Version\", "
                               "s.\"Platform\" FROM \"SoftwareProducts\" s"),
            {QStringLiteral("s.\"ProductName\""), QStringLiteral("s.\"Publisher\""), QStringLiteral("s.\"Version\""),
                QStringLiteral("s.\"Platform\"")},
            QStringLiteral("EXISTS (SELECT 1 FROM \"SoftwareMedia\" m WHERE m.\"ProductID\" = s.\"ProductID\" "
                           "AND m.\"VendorID\" = ?)"),
            {}, QStringLiteral("s.\"ProductName\""), QStringLiteral("s.\"ProductID\"")};
    case ReportKind::Vendor:
        return {QStringLiteral("SELECT \"ID\", \"Organisation\", \"Contact\", \"Phone\", \"E-mail\" FROM \"Vendors\""),
            {QStringLiteral("\"Organisation\""), QStringLiteral("\"Contact\""), QStringLiteral("\"Phone\""),
                QStringLiteral("\"E-mail\"")},
            QStringLiteral("\"ID\" = ?"), {}, QStringLiteral("\"Organisation\""), QStringLiteral("\"ID\"")};
    }
    return {};
}

} // namespace

// Starts with the machine captions, so the header has columns before the first load.
ReportryRecords::ReportryRecords(QObject* parent) : QAbstractTableModel(parent)
{
    m_columns = columnsOf(m_kind);
}

QStringList ReportryRecords::columnsOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Machine:
        return {QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Location"),
            QStringLiteral("Desk/User"), QStringLiteral("Vendor")};
    case ReportKind::Part:
        return {QStringLiteral("Part"), QStringLiteral("Serial Number"), QStringLiteral("Machine"),
            QStringLiteral("Location"), QStringLiteral("Vendor")};
    case ReportKind::Product:
        return {QStringLiteral("Product"), QStringLiteral("Publisher"), QStringLiteral("Version"),
            QStringLiteral("Platforms")};
    case ReportKind::Vendor:
        return {QStringLiteral("Organisation"), QStringLiteral("Contact"), QStringLiteral("Phone"),
            QStringLiteral("E-mail")};
    }
    return {};
}

// Example: a machine list with text hp and vendor 4 gives seven LIKE tests joined by OR, then the
// vendor test, with eight bound values: the pattern seven times, then 4.
void ReportryRecords::load(const Connection& connection, const ReportryFilter& filter)
{
    const KindSql sql = sqlOf(filter.kind);
    QStringList conditions;
    QVariantList values;
    const QString text = filter.text.trimmed();
    if (!text.isEmpty()) {
        QStringList any;
        for (const QString& expression : sql.searched) {
            any << expression + QStringLiteral(" LIKE ? ESCAPE '\\'");
            values << containing(text);
        }
        conditions << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // A vendor id below 0 filters nothing. Each value is appended right after its condition, so
    // the ? marks and the bound list stay in step.
    if (filter.vendorId >= 0) {
        conditions << sql.vendor;
        values << filter.vendorId;
    }
    // A location in the filter is dropped for kinds that have no location condition.
    if (!filter.location.isEmpty() && !sql.location.isEmpty()) {
        conditions << sql.location;
        values << filter.location;
    }
    QString statement = sql.select;
    if (!conditions.isEmpty())
        statement += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // Ties in the case-blind name are broken by the key, so equal names keep a fixed order from
    // one load to the next.
    statement += QStringLiteral(" ORDER BY ") + sqlDialect().caseInsensitive(sql.orderName) + QStringLiteral(", ")
        + sql.orderKey;

    std::vector<Row> rows;
    QSqlQuery query = connection.run(statement, values);
    // Cells are result columns 1 up to the caption count, because column 0 is the key. A NULL
    // becomes empty text.
    const int columns = static_cast<int>(columnsOf(filter.kind).size());
    while (query.next()) {
        Row row{query.value(0).toInt(), {}};
        for (int c = 1; c <= columns; ++c)
            row.cells << (query.value(c).isNull() ? QString() : query.value(c).toString());
        rows.push_back(std::move(row));
    }
    // The reset comes after the query has been read, so a query that raises leaves the old rows,
    // kind and captions in place.
    beginResetModel();
    m_kind = filter.kind;
    m_columns = columnsOf(filter.kind);
    m_rows = std::move(rows);
    endResetModel();
}

QString ReportryRecords::countText(int count) const
{
    // Singular and plural pairs, picked by the kind's numeric value in the order machines, parts,
    // software products, vendors. A count of 1 gives "1 machine"; any other count, zero included,
    // takes the plural.
    static const char* const words[][2] = {
        {"machine", "machines"}, {"part", "parts"}, {"software product", "software products"}, {"vendor", "vendors"}};
    const auto& word = words[int(m_kind)];
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? word[0] : word[1]));
}

int ReportryRecords::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ReportryRecords::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ReportryRecords::data(const QModelIndex& index, int role) const
{
    // Indexes past the current rows or columns give no value instead of reading out of range.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // The tooltip shows the same text as the cell, so a cut-off cell can be read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows[std::size_t(index.row())].cells.value(index.column());
    return {};
}

QVariant ReportryRecords::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions come from the kind last loaded; a section past them gives empty text.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_columns.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
