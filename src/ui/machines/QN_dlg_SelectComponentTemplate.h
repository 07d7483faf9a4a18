#pragma once

#include <QDialog>
#include <memory>

class DataSource;
class Query;
class Table;

namespace Ui {
class TfrmComponentTemplateSelection;
}

// "Component template selection": the part templates of their own on the left, a preview of
// the current one on the right. "Next" chooses the current template.
class TfrmComponentTemplateSelection : public QDialog {
    Q_OBJECT

public:
    explicit TfrmComponentTemplateSelection(QWidget* parent = nullptr);
    ~TfrmComponentTemplateSelection() override;

    void FormCreate();
    void FormActivate();
    void btnNextClick();
    void btnCancelClick();
    void btnHelpClick();

    // The chosen template's key; -1 when none was chosen.
    int chosenTemplate() const { return m_result; }

    Table* tblDefSpare;
    Query* qryVendors;

protected:
    void reject() override; // Escape and the close box act as Cancel
    void showEvent(QShowEvent* event) override;

private:
    void showPreview();

    std::unique_ptr<Ui::TfrmComponentTemplateSelection> ui;
    DataSource* srcDefSpare;
    int m_result = -1;
};

// Lets the user choose a part template, modally; its key, or -1 when none was chosen.
int SelectComponentTemplate(QWidget* parent);
