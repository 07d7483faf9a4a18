#pragma once

#include <QDialog>
#include <memory>

class DataSource;
class Table;

namespace Ui {
class TfrmServiceComplete;
}

// "Servicing Complete": marks one service log done and takes its completion date, on a
// table of its own narrowed to that log.
class TfrmServiceComplete : public QDialog {
    Q_OBJECT

public:
    explicit TfrmServiceComplete(QWidget* parent = nullptr);
    ~TfrmServiceComplete() override;

    void FormCreate();
    // Narrows the table to the log with this key, puts it into edit state and marks it done.
    void loadService(int key);
    // The row entered edit state: a blank completion date becomes today's.
    void tblServiceCompleteEdited();
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();

    Table* tblServiceComplete;
    DataSource* srcServiceComplete;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmServiceComplete> ui;
};

// Shows the completion dialog for the service log with this key, modally; returns its result.
int ShowServicingCompleteDialog(QWidget* parent, int key);
