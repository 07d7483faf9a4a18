#pragma once

#include "records/InventoryObjects.h"

#include <QDialog>
#include <memory>
#include <vector>

class EntryListModel;

namespace Ui {
class TfrmItemIDSelection;
}

// "Item Selection": the software products on the left, the ones chosen on the right. Each
// entry carries a record whose ID is the product's key and whose Description is the
// entry's text. OK hands over the records of the chosen entries, in their order.
class TfrmItemIDSelection : public QDialog {
    Q_OBJECT

public:
    explicit TfrmItemIDSelection(QWidget* parent = nullptr);
    ~TfrmItemIDSelection() override;

    // Lists every software product, by publisher.
    void loadProducts();

    void btnAddClick();
    void btnRemoveClick();
    void btnAddAllClick();
    void btnRemoveAllClick();
    void btnOKClick();
    void btnCancelClick();
    // Shares the width the middle column leaves between the two lists.
    void FormResize();

    // The records behind the entries of the two lists.
    int itemCount() const;
    int selectedCount() const;
    const TInventoryItem* itemRecord(int row) const;
    const TInventoryItem* selectedRecord(int row) const;

    // The records chosen by OK (the caller owns them), and whether Cancel was chosen.
    std::unique_ptr<TInventoryItems> takeResult();
    bool cancelled() const { return m_cancelled; }

protected:
    void reject() override; // Escape acts as Cancel
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmItemIDSelection> ui;
    // The products' records, by their entry in the left list; an entry's record moves to
    // the result when OK chooses it, and the rest go with the dialog.
    std::vector<std::unique_ptr<TInventoryItem>> m_records;
    EntryListModel* m_items;
    EntryListModel* m_selected;
    std::unique_ptr<TInventoryItems> m_result;
    bool m_cancelled = false;
    bool m_closing = false; // closed by the window's close box
};

// What the product selection returns: the chosen products' records, which the caller
// owns, and whether the user cancelled.
struct ProductSelection {
    std::unique_ptr<TInventoryItems> items;
    bool cancelled;
};

// Lets the user choose software products, modally.
ProductSelection SelectProducts(QWidget* parent);
