#pragma once

#include "data/Schema.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Connection;

// One inventory table as the workbook shows it: its fields in a fixed order, its records in
// the order of their keys, and beside each record the values of its custom fields, read from
// its companion (the rows of "CustomValues.db" of the table's kind, in their own order).
// Everything is read forwards in one pass, so a large table costs little memory.
class ExportedTable {
public:
    // A column computed by a query that is joined to the table by its key.
    struct JoinedColumn {
        QString heading;
        QString column; // the column of the joined query
    };

    // name: the table as the export names it ("tblComputers"); sheetName: its worksheet
    // ("Computers"); tableName: the inventory table ("Computers.DB"); fields: its fields in
    // column order, the key among them; fieldType: the kind of its custom values ("Computers").
    ExportedTable(const QString& name, const QString& sheetName, const QString& tableName, const QString& keyField,
        const QStringList& fields, const QString& fieldType);
    ~ExportedTable();
    ExportedTable(const ExportedTable&) = delete;
    ExportedTable& operator=(const ExportedTable&) = delete;

    // Adds columns after the fields from a query with one row per key (in keyColumn).
    void joinColumns(const QString& query, const QString& keyColumn, const std::vector<JoinedColumn>& columns);

    const QString& name() const { return m_name; }
    QString companionName() const { return m_name + QStringLiteral("CustomValues"); }
    const QString& sheetName() const { return m_sheetName; }
    const QString& fieldType() const { return m_fieldType; }

    // Opens the table and its companion on a connection that outlives them, checking that
    // both can be read. Raises a message naming the worksheet when either cannot; what could
    // be opened stays open.
    void open(Connection& db);
    void close();
    bool isOpen() const { return m_tableOpen; }
    bool companionIsOpen() const { return m_companionOpen; }

    // How many records the table holds (for progress); 0 when it is not open.
    qint64 recordCount();

    // The field names and joined headings, in column order.
    const QStringList& headings() const { return m_headings; }
    int columnCount() const { return int(m_headings.size()); }

    // Walking the records: first() goes to the first record (eof() at once when there is
    // none); next() to the following one.
    void first();
    void next();
    bool eof() const { return m_eof; }
    // The current record's value of a column as UTF-8 text: text as stored, numbers in
    // decimal, dates as stored (year-month-day), the flag as "True" or "False", blank as empty.
    const QByteArray& text(int column) const { return m_texts[std::size_t(column)]; }

    // One custom value of the current record: its field's description and its value.
    struct CustomValue {
        QByteArray description;
        QByteArray value;
    };
    const std::vector<CustomValue>& customValues() const { return m_custom; }

private:
    void readRecord();
    void readCustomValues(qint64 key);
    QString tableStatement() const;
    QString companionStatement() const;

    QString m_name;
    QString m_sheetName;
    const schema::TableDef* m_table = nullptr;
    QString m_keyField;
    QStringList m_fields;
    QString m_fieldType;
    QString m_joinQuery;
    QString m_joinKey;
    std::vector<JoinedColumn> m_joined;
    QStringList m_headings;
    std::vector<schema::FieldType> m_types;
    int m_keyColumn = 0;

    Connection* m_db = nullptr;
    bool m_tableOpen = false;
    bool m_companionOpen = false;
    std::unique_ptr<QSqlQuery> m_rows;
    std::unique_ptr<QSqlQuery> m_companion;
    bool m_eof = true;
    bool m_companionEnd = true;
    std::vector<QByteArray> m_texts;
    std::vector<CustomValue> m_custom;
};
