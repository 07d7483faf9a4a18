#pragma once

#include "data/Dataset.h"

#include <QMap>

// A dataset on an SQL statement with bound parameters (":Name" in the text). When the
// statement reads one inventory table and includes its key, the rows are live: they can
// be edited, inserted and deleted, and are posted back to that table.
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
    int loadedRowCount() override { return int(m_rows.size()); }
    QVector<QVariant> rawRow(int row) override { return m_rows[std::size_t(row)]; }
    std::optional<qint64> keyAt(int row) override;
    int rowOfKey(qint64 key) override;
    std::optional<QVector<QVariant>> readRow(qint64 key) override;
    bool rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>& changedColumns) override;
    QStringList columnNames() const override { return m_columns; }

private:
    QString m_sql;
    QMap<QString, QVariant> m_params;
    const schema::TableDef* m_source = nullptr; // the one table the statement reads, if any
    QStringList m_columns;
    std::vector<QVector<QVariant>> m_rows;
    int m_keyColumn = -1;
};
