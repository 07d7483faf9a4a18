#pragma once

#include <QDialog>
#include <memory>

class DataSource;
class Query;
class Table;

namespace Ui {
class TfrmComputerTemplateSelect;
}

// "Computer template selection": the machine templates on the left, a preview of the current
// one on the right (its details, components and software). "Next" chooses the current template.
class TfrmComputerTemplateSelect : public QDialog {
    Q_OBJECT

public:
    explicit TfrmComputerTemplateSelect(QWidget* parent = nullptr);
    ~TfrmComputerTemplateSelect() override;

    void FormCreate();
    void FormActivate();
    void btnNextClick();
    void btnCancelClick();
    void btnHelpClick();

    // The chosen template's key; -1 when none was chosen.
    int chosenTemplate() const { return m_result; }

    Table* tblDefComputers;
    Table* tblDefComponents;
    Table* tblDefInstalledSoftware;
    Table* tblProducts;
    Query* qryVendors;

protected:
    void reject() override; // Escape and the close box act as Cancel
    void showEvent(QShowEvent* event) override;

private:
    void showDetails();
    void showComponent();
    void showProduct();

    std::unique_ptr<Ui::TfrmComputerTemplateSelect> ui;
    DataSource* srcDefComputers;
    DataSource* srcDefComponents;
    DataSource* srcDefInstalledSoftware;
    int m_result = -1;
};

// Lets the user choose a machine template, modally; its key, or -1 when none was chosen.
int SelectComputerTemplate(QWidget* parent);
