/*
 * Edits one vendor row in place, using a table of the dialog's own. The constructor opens the
 * table, and ShowEditVendorDialog then runs loadVendor through execLoaded, which finds the row,
 * copies its fields into the controls and puts the row into edit state. OK writes the control
 * texts back and hands the table to postAndClose. Cancel, Escape and the close box all cancel the
 * edit before the dialog closes.
 */
#include "ui/servicing/QN_Dlg_EditVendor.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui/servicing/VendorControls.h"
#include "ui_QN_Dlg_EditVendor.h"

TfrmEditVendor::TfrmEditVendor(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEditVendor>())
{
    ui->setupUi(this);
    tblVendors = new Table(QStringLiteral("Vendors.DB"), this);
    tblVendors->setObjectName(QStringLiteral("tblVendors"));
    tblVendors->setRecordCaption(
        QStringLiteral("Vendor"), QStringLiteral("Organisation"), QStringLiteral("vendor list"));
    VendorControls::of(*ui).limitLengths();
    new FormPlacement(this, QStringLiteral("QN_Dlg_EditVendor"));
    setHelpContext(this, 250);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    // Opening the table is guarded like the handlers.
    guarded([this] { FormCreate(); });
}

TfrmEditVendor::~TfrmEditVendor() = default;

void TfrmEditVendor::FormCreate()
{
    tblVendors->setDataDirectory(InventoryDirectory());
    tblVendors->open();
}

void TfrmEditVendor::loadVendor(int key)
{
    // A key no longer in the table stops the load with a message; nothing is shown and the row is
    // not put into edit state.
    if (!tblVendors->locate(QStringLiteral("ID"), key))
        throw AppError(QStringLiteral("This vendor no longer exists; it may have been deleted by another user."));
    std::vector<std::pair<QString, QString>> texts;
    for (const char* field :
        {"Organisation", "Contact", "Phone", "Fax", "E-mail", "Postal Address", "Physical Address", "Notes"})
        texts.emplace_back(QLatin1String(field), tblVendors->asText(QLatin1String(field)));
    VendorControls::of(*ui).setTexts(texts);
    tblVendors->edit();
}

void TfrmEditVendor::btnOKClick()
{
    const VendorControls controls = VendorControls::of(*ui);
    if (controls.organisationEmpty()) {
        ShowNotice(QStringLiteral("You must enter an organisation for the vendor."), false);
        return;
    }
    // Every field the controls give is written into the row that loadVendor put into edit state.
    for (const auto& [field, text] : controls.texts())
        tblVendors->setValue(field, text);
    const int key = tblVendors->value(QStringLiteral("ID")).toInt();
    // postAndClose gets a way to load this same vendor again by its key.
    postAndClose(this, *tblVendors, {QStringLiteral("vendor")},
        [this, key] { loadVendor(key); });
}

void TfrmEditVendor::btnCancelClick()
{
    // Takes the row out of edit state before the dialog closes.
    tblVendors->cancel();
    QDialog::reject();
}

void TfrmEditVendor::reject()
{
    guarded([this] { btnCancelClick(); });
}

void TfrmEditVendor::btnHelpClick()
{
    ShowHelpContext(250);
}

int ShowEditVendorDialog(QWidget* parent, int key)
{
    TfrmEditVendor dialog(parent);
    return execLoaded(dialog, [&] { dialog.loadVendor(key); });
}
