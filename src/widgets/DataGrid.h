#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <functional>

class Dataset;
class DataSource;

// One column of a grid: a field of the dataset, its caption and width in pixels (0: default);
// a number column is aligned right, and a cell whose text meets `warns` is shown as a warning,
// with `warning` (given the text) as its hint.
struct GridColumn {
    QString field;
    QString caption;
    int width = 0;
    bool number = false;
    std::function<bool(const QString& text)> warns = {};
    std::function<QString(const QString& text)> warning = {};
};

// Feeds a grid from a dataset: one row per dataset row, read only when shown.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DatasetModel(QObject* parent = nullptr);
    void setSource(DataSource* source);
    void setColumns(const QList<GridColumn>& columns);
    Dataset* dataset() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void attach();
    void reset();

    QPointer<DataSource> m_source;
    QPointer<Dataset> m_dataset;
    QList<GridColumn> m_columns;
    int m_rows = 0;
};

// A read-only grid over a data source that selects whole rows and follows, and moves,
// the dataset's current row.
class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setSource(DataSource* source, const QList<GridColumn>& columns);
    DatasetModel* datasetModel() const { return m_model; }
    void setHeaderHidden(bool hidden);

Q_SIGNALS:
    void rowDoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followDataset();
    void moveDataset(const QModelIndex& current);

    DatasetModel* m_model;
    bool m_syncing = false;
};
