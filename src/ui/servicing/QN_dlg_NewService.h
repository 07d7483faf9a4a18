#pragma once

#include <QDialog>
#include <memory>

class Query;
class Table;
class TServiceLog;

namespace Ui {
class TfrmNewService;
}

// "Service Log": shows a service log prepared by its caller (the machine, item or product
// serviced) and has the service store library create it with what the user enters.
class TfrmNewService : public QDialog {
    Q_OBJECT

public:
    // The record stays the caller's; the dialog fills it in on OK.
    explicit TfrmNewService(TServiceLog* log, QWidget* parent = nullptr);
    ~TfrmNewService() override;

    void FormCreate();
    // Names the machine and item of the record and shows its details, with both dates at
    // today and "Completed" clear.
    void loadServiceLog();
    // Lets go of the record before the caller destroys it.
    void detachServiceLog() { m_log = nullptr; }
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewVendorClick();

    Table* tblVendors;
    Query* qryTechnicians;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmNewService> ui;
    TServiceLog* m_log;
};

// Shows the new-service dialog for a prepared record, modally; returns its result
// (Accepted after the log was created). The caller keeps the record.
int ShowNewServiceDialog(QWidget* parent, TServiceLog* log);

// Opens the new-service dialog over the active window for a log of a machine, an item
// (component or spare part) and a software product, each -1 when not concerned.
void NewServiceLog(int computerId, int itemId, int softwareId);
