#pragma once

#include "data/Dataset.h"
#include "data/RowStore.h"

#include <QHash>

// A dataset over one table of the inventory, listing its rows in the order of one of
// its indexes (text case-insensitively, then by key). Only the keys are read up front,
// and only when the list is first used; the rows themselves are read in small blocks as
// they are shown, so a large table costs little until it is looked at.
class Table : public Dataset {
    Q_OBJECT

public:
    // The table by file name or name ("Computers.DB", "Computers").
    explicit Table(const QString& tableName, QObject* parent = nullptr);

    // The index whose order the rows follow; empty for the primary index.
    void setIndexName(const QString& indexName);
    const QString& indexName() const { return m_indexName; }

    QVariant lookupValue(const QString& keyField, const QVariant& key, const QString& resultField) override;

protected:
    void loadRows() override;
    void clearRows() override;
    int loadedRowCount() override;
    QVector<QVariant> rawRow(int row) override;
    bool hasRows() override;
    std::optional<qint64> keyAt(int row) override;
    int rowOfKey(qint64 key) override;
    std::optional<QVector<QVariant>> readRow(qint64 key) override;
    bool rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>& changedColumns) override;
    QStringList columnNames() const override { return m_store.columns(); }
    void forgetRow(qint64 key) override { m_store.forget(key); }
    void probeSource() override;
    void reloadKeeping(std::optional<qint64> key, int oldRow) override;
    int findRow(const Field& field, const QVariant& value) override;
    void dropCaches() override;
    bool isListed() override { return m_keysLoaded; }

private:
    void ensureKeys();
    // The WHERE clause for the master link and the filter, with its values.
    QString conditions(QVariantList& values) const;
    QString orderBy() const;
    bool masterHidesEverything() const;

    RowStore m_store;
    QString m_indexName;
    std::vector<int> m_orderColumns; // columns of the index, 0-based
    bool m_keysLoaded = false;
    std::optional<bool> m_hasRows;
    QHash<QString, QVariant> m_lookups;
};
