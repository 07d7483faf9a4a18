#pragma once

#include "data/Dataset.h"
#include "data/RowStore.h"

#include <QMap>

class QSqlQuery;

// A dataset on an SQL statement with bound parameters (":Name" in the text). When the
// statement reads one inventory table and includes its key, the rows are live: they can
// be edited, inserted and deleted, and are posted back to that table; only their keys are
// read when the query opens, the rows themselves as they are shown. Other results are read
// whole.
class Query : public Dataset {
    Q_OBJECT

public:
    explicit Query(const QString& sql = {}, QObject* parent = nullptr);

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return m_params.value(name); }
    // True while the rows can be posted back to their table.
    bool isLive() const { return table() != nullptr; }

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

private:
    // The statement with the filter applied, prepared and bound.
    QSqlQuery run(const QString& wrap);

    QString m_sql;
    QMap<QString, QVariant> m_params;
    const schema::TableDef* m_source = nullptr; // the one table the statement reads, if any
    QStringList m_columns;
    bool m_live = false;
    RowStore m_store; // live rows: keys, rows read by key
    std::vector<QVector<QVariant>> m_rows; // other results, whole
    int m_keyColumn = -1;
};
