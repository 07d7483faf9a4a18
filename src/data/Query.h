#pragma once

#include "data/Dataset.h"
#include "data/RowStore.h"

#include <QHash>
#include <QMap>

class QSqlQuery;

// A dataset on an SQL statement with bound parameters (":Name" in the text). A query
// declared live on one inventory table, whose statement reads that table's key and only its
// columns, can be edited, inserted into and deleted from, and posts back to that table; only
// its keys are read when it opens, the rows themselves as they are shown. Other results are
// read whole. A master link narrows it like a table's (the detail field must be a column).
class Query : public Dataset {
    Q_OBJECT

public:
    explicit Query(const QString& sql = {}, QObject* parent = nullptr);

    void setSql(const QString& sql);
    // The table whose structure gives the columns their types and sizes; when live, the
    // table the rows are posted to.
    void setSourceTable(const QString& tableName, bool live = true);
    const QString& sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return m_params.value(name); }
    // True while the rows can be posted back to their table.
    bool isLive() const { return table() != nullptr; }
    QVariant lookupValue(const QString& keyField, const QVariant& key, const QString& resultField) override;

protected:
    void loadRows() override;
    void clearRows() override;
    int loadedRowCount() override;
    QVector<QVariant> rawRow(int row) override;
    std::optional<qint64> keyAt(int row) override;
    int rowOfKey(qint64 key) override;
    std::optional<QVector<QVariant>> readRow(qint64 key) override;
    bool rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>& changedColumns) override;
    QStringList columnNames() const override { return m_columns; }
    const schema::TableDef* structureSource() const override { return m_source; }
    void forgetRow(qint64 key) override { m_store.forget(key); }
    int findRow(const Field& field, const QVariant& value) override;

private:
    // The statement with the filter and master link applied, inside `wrap` ("%1" stands for
    // it) whose own values are ":qvExtra0"..., prepared, bound and run.
    QSqlQuery run(const QString& wrap, const QVariantList& extra = {});

    QString m_sql;
    QMap<QString, QVariant> m_params;
    const schema::TableDef* m_source = nullptr; // the declared table the statement reads
    bool m_wantLive = false;
    QStringList m_columns;
    bool m_live = false;
    RowStore m_store; // live rows: keys, rows read by key
    std::vector<QVector<QVariant>> m_rows; // other results, whole
    int m_keyColumn = -1;
    QHash<QString, QHash<QString, int>> m_lookupIndex; // rows by the value of a key field
};
