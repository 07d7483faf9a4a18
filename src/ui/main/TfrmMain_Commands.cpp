// The main window's record commands.

#include "ui/main/TfrmMain.h"

#include "app/Notice.h"
#include "data/TmodMain.h"
#include "records/StoreCalls.h"
#include "ui/servicing/QN_Dlg_EditVendor.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "ui_TfrmMain.h"

void TfrmMain::dxBarButtonNewClick()
{
    if (const auto command = currentPage().newCommand)
        (this->*command)();
}

void TfrmMain::dxBarButtonDeleteClick()
{
    if (const auto command = currentPage().deleteCommand)
        (this->*command)();
}

void TfrmMain::btnNewVendorClick()
{
    ShowNewVendorDialog(this);
    m_module->tblVendors->refresh();
}

void TfrmMain::btnDeletevendorClick()
{
    Table* vendors = m_module->tblVendors;
    vendors->requireOpen();
    if (vendors->isEmpty()) {
        ShowNotice(QStringLiteral("You must select a vendor to delete."), false);
    } else if (ShowNotice(
                   QStringLiteral("This operation cannot be undone. Are you sure you want to delete this vendor?"),
                   true) != 2) {
        const qint32 key = vendors->value(QStringLiteral("ID")).toInt();
        // The library is loaded first: if it cannot be, the changes typed into the row stay.
        auto deleteVendor = store::DeleteVendor();
        vendors->cancel(); // changes typed into a vendor being deleted are moot
        deleteVendor(key);
    }
    vendors->refresh();
}

void TfrmMain::EditVendor()
{
    Table* vendors = m_module->tblVendors;
    if (!vendors->isActive() || vendors->isEmpty())
        return;
    // What was typed into the page is saved first, so the dialog starts from it.
    vendors->checkBrowseMode();
    ShowEditVendorDialog(this, vendors->value(QStringLiteral("ID")).toInt());
}

void TfrmMain::EmailVendor()
{
    if (!OpenUrl(QStringLiteral("mailto:") + ui->VendorEmail->text()))
        ShowNotice(
            QStringLiteral("No e-mail program is set up on this computer, so no message could be started to "
                           "%1.")
                .arg(ui->VendorEmail->text().isEmpty() ? QStringLiteral("this vendor") : ui->VendorEmail->text()),
            false);
}
