/*
 * Holds a guarded pointer to a Dataset for controls to share; setDataset emits datasetChanged only
 * for a different dataset, and dataset() returns null once the held dataset is destroyed.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include "data/Dataset.h"

// The named link through which controls attach to a dataset.
class DataSource : public QObject {
    Q_OBJECT

public:
    explicit DataSource(Dataset* dataset = nullptr, QObject* parent = nullptr) : QObject(parent), m_dataset(dataset) { }

    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset)
    {
        if (m_dataset == dataset)
            return;
        m_dataset = dataset;
        Q_EMIT datasetChanged();
    }

Q_SIGNALS:
    void datasetChanged();

private:
    QPointer<Dataset> m_dataset;
};
