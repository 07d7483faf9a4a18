// The main window's record commands.

#include "ui/main/TfrmMain.h"

#include "app/Notice.h"
#include "core/Settings.h"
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

void TfrmMain::deleteCurrent(Dataset* list, const QString& kind, const QString& emptyNotice,
    const std::function<std::function<void(qint32)>()>& loadDelete)
{
    list->requireOpen();
    if (list->isEmpty()) {
        if (!emptyNotice.isEmpty())
            ShowNotice(emptyNotice, false);
    } else if (ShowNotice(QStringLiteral("This operation cannot be undone. Are you sure you want to delete this %1?")
                              .arg(kind),
                   true) != 2) {
        const qint32 key = list->value(QStringLiteral("ID")).toInt();
        // The library is loaded first: if it cannot be, the changes typed into the row stay.
        const std::function<void(qint32)> remove = loadDelete();
        list->cancel(); // changes typed into a record being deleted are moot
        remove(key);
    }
    reread(list);
}

void TfrmMain::btnDeleteComputerClick()
{
    ui->pgComputerDetails->setCurrentIndex(0); // "Details"
    deleteCurrent(m_module->tblComputers, QStringLiteral("computer"), {}, [] { return store::DeleteComputer(); });
}

void TfrmMain::btnDeletePartClick()
{
    deleteCurrent(m_module->qryParts, QStringLiteral("component"), {}, [] { return store::DeletePart(); });
}

void TfrmMain::btnDeletevendorClick()
{
    deleteCurrent(m_module->tblVendors, QStringLiteral("vendor"), QStringLiteral("You must select a vendor to delete."),
        [] { return store::DeleteVendor(); });
}

void TfrmMain::btnDeleteServicingClick()
{
    deleteCurrent(m_module->tblInService, QStringLiteral("service log"),
        QStringLiteral("You must select a service log to delete first."), [] { return store::DeleteServiceLog(); });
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

void TfrmMain::dxBarButtonTalvorkClick()
{
    const QString address = GetWebSite();
    if (!OpenUrl(address))
        ShowNotice(QStringLiteral("No web browser is set up on this computer to open %1.").arg(address), false);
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
