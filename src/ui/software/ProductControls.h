#pragma once

#include <QString>
#include <utility>
#include <vector>

class Dataset;
class LookupEdit;
class QLineEdit;
class QObject;
class QPlainTextEdit;

// The entry controls the two software product dialogs share, top to bottom.
struct ProductControls {
    QLineEdit* ebProduct;
    LookupEdit* ebPublisher;
    QLineEdit* ebVersion;
    LookupEdit* ebPlatforms;
    QPlainTextEdit* memNotes;

    template <typename Ui> static ProductControls of(Ui& ui)
    {
        return {ui.ebProduct, ui.ebPublisher, ui.ebVersion, ui.ebPlatforms, ui.memNotes};
    }

    // Limits the edits to their fields' sizes and gives the form its two suggestion
    // queries, "qryPublisher" and "qryPlatforms"; the edits suggest from them only when
    // "Product Lookups" is on.
    void setUp(QObject* form) const;
    // The texts as typed, by the "SoftwareProducts.DB" field they belong to.
    std::vector<std::pair<QString, QString>> texts() const;
    // Shows the current row of a products dataset.
    void showRow(Dataset& products) const;
    bool productEmpty() const;
    // Says why what was typed cannot be saved (notes too long) and moves to the box at
    // fault; false when it can be saved.
    bool refused() const;
};
