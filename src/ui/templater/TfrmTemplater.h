#pragma once

#include <QMainWindow>
#include <memory>

class DataSource;
class Dataset;
class Table;
class QTimer;

namespace Ui {
class TfrmTemplater;
}

// The template desk: the machine templates with their parts and software, and the part
// templates of their own, which the main program offers when a machine or part is made from a
// template. Templates are created, edited, copied and deleted here.
class TfrmTemplater : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmTemplater(QWidget* parent = nullptr);
    ~TfrmTemplater() override;

    // Opens the lists over the opened inventory; raises when they cannot be read.
    void FormCreate();

    // Commands on the page shown: machine templates or part templates.
    void btnNewMachineTemplateClick();
    void btnNewPartTemplateClick();
    void btnEditClick();
    void btnCopyClick();
    void btnDeleteClick();
    void btnRefreshClick();
    // Parts and software of the current machine template.
    void btnAddPartClick();
    void btnEditPartClick();
    void btnRemovePartClick();
    void btnAddSoftwareClick();
    void btnRemoveSoftwareClick();
    void btnHelpClick();

    // Re-reads the lists when another user changed the inventory since they were read.
    void refreshTimerTimer();

    Table* tblDefComputers;
    Table* tblDefComponents;
    Table* tblDefInstalledSoftware;
    Table* tblDefSpare;
    Table* tblProducts;
    Table* tblVendors;

private:
    bool machinesShown() const;
    // The current row's key; -1 on an empty or closed list.
    static int keyOf(Dataset* rows);
    void showMachine();
    void showPartTemplate();
    void updateCommands();
    // Reads every list again, then makes the row with this key current in `rows` (-1: keeps it).
    void reread(Table* rows = nullptr, int key = -1);
    void copyMachineTemplate(int key);
    void copyPartTemplate(int key);

    std::unique_ptr<Ui::TfrmTemplater> ui;
    QTimer* m_refreshTimer;
    qint64 m_seenVersion = -1;
};
