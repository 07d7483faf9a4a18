#pragma once

#include <QDialog>
#include <vector>

class LookupEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class Query;
class Table;
class VendorBox;

// What the template dialogs share: a template row shown in plain entry controls, created on
// OK through one insert or edited in place with an optimistic post, as the main program's
// edit dialogs do.
class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    ~TemplateDialog() override;

    // Starts a new template; `computerId` is the machine template a part template belongs to
    // (-1: a part template of its own), unused for machine templates.
    void newTemplate(int computerId = -1);
    // Shows the template with this key and starts editing it; raises when it no longer exists.
    void loadTemplate(int key);

    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewVendorClick();

    // The key of the template saved by OK; -1 until then.
    int savedKey() const { return m_savedKey; }
    bool isNew() const { return m_new; }
    // The record in words, for messages ("part template", "machine template part").
    void setKind(const QString& kind) { m_kind = kind; }

    Table* tblTemplates;
    Table* tblVendors;

protected:
    // One entry control and the field it edits; the control is a LookupEdit, an editable
    // QComboBox or a QPlainTextEdit.
    struct Entry {
        const char* field;
        QWidget* control;
    };
    struct Controls {
        std::vector<Entry> entries; // the first one is the required "Description"
        VendorBox* vendor;
        QToolButton* newVendor;
        QPushButton* ok;
        QPushButton* cancel;
        QPushButton* help;
    };
    // `table`: the template table; `kind`: the record in words ("machine template").
    TemplateDialog(QWidget* parent, const QString& table, const QString& tableObjectName, const QString& kind,
        const QString& placement, int helpContext);
    // Called by the subclass once its form is set up.
    void setUp(const Controls& controls, bool suggestions);
    void reject() override; // Escape and the close box act as Cancel

private:
    void showRow();
    bool saveable();
    void insertNew();

    QString m_table;
    QString m_kind;
    int m_helpContext;
    Controls m_controls;
    bool m_new = true;
    int m_computerId = -1;
    int m_savedKey = -1;
};
