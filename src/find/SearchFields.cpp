/*
 * Builds, for the find window, one SELECT over a kind's table with a condition on one of its
 * fields, the typed text bound to the single placeholder ":text". kinds() holds the fixed list of
 * kinds and fields that the window fills its boxes from. statement() picks a kind and a field by
 * position, then chooses the condition by the field's Compare, asking the SQL dialect for pattern
 * and containment tests. Every condition uses the same placeholder, so the values map holds one
 * entry or none.
 */
#include "find/SearchFields.h"

#include "core/AppError.h"
#include "data/SqlDialect.h"

#include <QRegularExpression>

namespace search {

// Built once on the first call and kept until the program ends; captions and columns are string
// literals, so Field and Kind can hold them as plain pointers. The order must match KindIndex and
// the window's boxes, which both go by position.
const std::vector<Kind>& kinds()
{
    // Each column is pasted into the statement as written, so names with spaces keep their quotes
    // here. "Software Product" of installations is a column of SoftwareProducts, which statement()
    // reaches through a subquery.
    static const std::vector<Kind> list = {
        {"Components and Spare Parts", "Components", "ID",
            {
                {"Description", "Components.Description", Compare::Text},
                {"Make", "Components.Make", Compare::Text},
                {"Model", "Components.Model", Compare::Text},
                {"Notes", "Components.Notes", Compare::Notes},
                {"Purchase Date", "components.\"Purchase Date\"", Compare::Date},
                {"Serial Number", "components.\"Serial Number\"", Compare::Text},
                {"Warranty Details", "components.\"Warranty Details\"", Compare::Text},
            }},
        {"Computers", "Computers", "ID",
            {
                {"Description", "Computers.Description", Compare::Text},
                {"Desk/User", "computers.\"Desk/User\"", Compare::Text},
                {"Location", "Computers.Location", Compare::Text},
                {"Make", "Computers.Make", Compare::Text},
                {"Model", "Computers.Model", Compare::Text},
                {"Name", "Computers.Name", Compare::Text},
                {"Notes", "Computers.Notes", Compare::Notes},
                {"Purchase Date", "computers.\"Purchase Date\"", Compare::Date},
                {"Serial Number", "computers.\"Serial Number\"", Compare::Text},
            }},
        {"Installed Software", "InstalledSoftware", "ID",
            {
                {"Notes", "InstalledSoftware.Notes", Compare::Notes},
                {"Software Product", "SoftwareProducts.ProductName", Compare::ProductName},
            }},
        {"Software Media", "SoftwareMedia", "MediaID",
            {
                {"Licences", "SoftwareMedia.Licenses", Compare::Number},
                {"Media Type", "SoftwareMedia.Media", Compare::Text},
                {"Notes", "SoftwareMedia.Notes", Compare::Notes},
                {"Serial Number", "SoftwareMedia.SerialNo", Compare::Text},
            }},
        {"Software Products", "SoftwareProducts", "ProductID",
            {
                {"Notes", "SoftwareProducts.Notes", Compare::Notes},
                {"Platform", "SoftwareProducts.Platform", Compare::Text},
                {"Product Name", "SoftwareProducts.ProductName", Compare::Text},
                {"Publisher", "SoftwareProducts.Publisher", Compare::Text},
                {"Version", "SoftwareProducts.Version", Compare::Text},
            }},
        {"Vendors", "Vendors", "ID",
            {
                {"Contact", "Vendors.Contact", Compare::Text},
                {"E-mail", "vendors.\"E-mail\"", Compare::Text},
                {"Fax", "Vendors.Fax", Compare::Text},
                {"Notes", "Vendors.Notes", Compare::Notes},
                {"Organisation", "Vendors.Organisation", Compare::Text},
                {"Phone", "Vendors.Phone", Compare::Text},
                {"Physical Address", "vendors.\"Physical Address\"", Compare::Text},
                {"Postal Address", "vendors.\"Postal Address\"", Compare::Text},
            }},
    };
    return list;
}

namespace {

// The placeholder every condition uses; values are stored under the name without its colon,
// through mid(1).
const QString kText = QStringLiteral(":text");

// The comparison of a text column: the whole value, or a part with wildcards.
QString textCondition(const QString& column, const QString& text, bool partial, QVariantMap& values)
{
    const SqlDialect& dialect = sqlDialect();
    // A partial search hands the dialect "%" + text + "%", so "Dell" becomes "%Dell%" and may
    // stand anywhere in the value; a whole search binds the text unchanged and needs the column to
    // equal it.
    if (partial) {
        values.insert(kText.mid(1), dialect.patternValue(u'%' + text + u'%'));
        return dialect.matchesPattern(column, kText);
    }
    values.insert(kText.mid(1), text);
    return column + QStringLiteral(" = ") + kText;
}

} // namespace

Statement statement(int kindIndex, int fieldIndex, const QString& text, bool partial, std::optional<QDate> typedDate)
{
    const std::vector<Kind>& all = kinds();
    // Positions come from the window's boxes, where -1 means nothing chosen; both checks turn that
    // into a message instead of an out-of-range read.
    if (kindIndex < 0 || kindIndex >= int(all.size()))
        throw AppError(QStringLiteral("Choose the kind of record to search for."));
    const Kind& kind = all[std::size_t(kindIndex)];
    if (fieldIndex < 0 || fieldIndex >= int(kind.fields.size()))
        throw AppError(QStringLiteral("Choose the field to search in."));
    const Field& field = kind.fields[std::size_t(fieldIndex)];
    const QString column = QLatin1String(field.column);
    const QString table = QLatin1String(kind.table);
    const SqlDialect& dialect = sqlDialect();

    Statement result;
    QString condition;
    switch (field.compare) {
    case Compare::Text:
        condition = textCondition(column, text, partial, result.values);
        break;
    case Compare::Notes:
        // An empty text is in every note: it finds nothing rather than everything.
        if (text.isEmpty()) {
            condition = QStringLiteral("1=2");
        } else {
            result.values.insert(kText.mid(1), text);
            condition = dialect.containsText(column, kText);
        }
        break;
    case Compare::ProductName:
        // Installations hold no product name, so they are chosen by ProductID from the products
        // whose name matches; with partial ticked, "Office" finds every installation of any
        // product whose name contains it.
        condition = QStringLiteral("ProductID IN (SELECT ProductID FROM SoftwareProducts WHERE %1)")
                        .arg(textCondition(column, text, partial, result.values));
        break;
    case Compare::Date:
        // A valid typed date is tried first, so the partial tick does not matter then and exactly
        // that day is bound in ISO form.
        if (typedDate && typedDate->isValid()) {
            // A whole date finds that day, with or without partial match.
            result.values.insert(kText.mid(1), typedDate->toString(Qt::ISODate));
            condition = column + QStringLiteral(" = ") + kText;
        } else if (partial) {
            condition = textCondition(column, text, true, result.values); // a part of YYYY-MM-DD
        } else if (text.trimmed().isEmpty()) {
            condition = QStringLiteral("1=2"); // no value is blank and stored
        } else {
            throw AppError(QStringLiteral("\"%1\" is not a date. Type the whole date, or tick \"Partial match OK\" "
                                          "to find the dates that contain it written as year-month-day "
                                          "(2024 or 2024-03, for example).")
                               .arg(text));
        }
        break;
    case Compare::Number: {
        bool isNumber = false;
        // The number is parsed once from the trimmed text; each branch below decides whether that
        // result is used.
        const qlonglong number = text.trimmed().toLongLong(&isNumber);
        if (partial) {
            // The stored count is cast to text so that its digits can be matched: "2" finds 2, 12
            // and 20.
            condition = textCondition(QStringLiteral("CAST(%1 AS TEXT)").arg(column), text, true, result.values);
        } else if (text.trimmed().isEmpty()) {
            condition = QStringLiteral("1=2");
        } else if (isNumber) {
            // The bound value is the parsed number, not the text, so " 7 " finds 7.
            result.values.insert(kText.mid(1), number);
            condition = column + QStringLiteral(" = ") + kText;
        } else if (QRegularExpression(QStringLiteral("^\\s*\\+?\\d+\\s*$")).match(text).hasMatch()) {
            // Whole, but too large for any count the field can hold: no medium has it.
            condition = QStringLiteral("1=2");
        } else {
            throw AppError(QStringLiteral("\"%1\" is not a whole number. Type the number of licences, or tick "
                                          "\"Partial match OK\" to find the counts that contain it.")
                               .arg(text));
        }
        break;
    }
    }
    // One arg() call with three values fills all three markers in a single pass. Ordering by the
    // key keeps the matches in a fixed order for Find Next.
    result.sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3").arg(table, condition, QLatin1String(kind.key));
    return result;
}

} // namespace search
