// The main window's record commands.

#include "ui/main/TfrmMain.h"

#include "app/Notice.h"
#include "core/Settings.h"
#include "data/TmodMain.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/machines/QN_Dlg_EditComputer.h"
#include "ui/machines/QN_Dlg_NewComputer.h"
#include "ui/machines/QN_dlg_EditPart.h"
#include "ui/machines/QN_dlg_MoveComponent.h"
#include "ui/machines/QN_dlg_NewPart.h"
#include "ui/servicing/QN_Dlg_EditVendor.h"
#include "ui/servicing/QN_dlg_EditService.h"
#include "ui/servicing/QN_dlg_NewService.h"
#include "ui/servicing/QN_dlg_ServicingComplete.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "ui/software/QN_Dlg_EditProduct.h"
#include "ui/software/QN_Dlg_NewProduct.h"
#include "ui_TfrmMain.h"

// Carries out the main window's record commands. The toolbar's New, Delete, Service and Find
// buttons look up the current page's PageSpec and call the member function stored there. The page
// commands fetch the current row's key through currentKey, open a dialog or make a store call with
// it, and then bring the affected list up to date. New records go through addAndShow, and deletes
// go through deleteCurrent or confirmAndDelete, followed by reread.
void TfrmMain::dxBarButtonNewClick()
{
    // A page whose spec leaves this pointer null turns the button into a no-op.
    if (const auto command = currentPage().newCommand)
        (this->*command)();
}

void TfrmMain::dxBarButtonDeleteClick()
{
    if (const auto command = currentPage().deleteCommand)
        (this->*command)();
}

void TfrmMain::dxBarButtonServiceClick()
{
    if (const auto command = currentPage().serviceCommand)
        (this->*command)();
}

void TfrmMain::dxBarButtonFindClick()
{
    // Pages without a find command of their own fall back to the shared find window, which does
    // nothing while none has been set.
    if (const auto command = currentPage().findCommand)
        (this->*command)();
    else
        showFindWindow();
}

void TfrmMain::startServiceProgram()
{
    // The service history is a program of its own; one that cannot be started says nothing.
    StartProgram(QStringLiteral("Servicenook"));
}

std::optional<int> TfrmMain::currentKey(Dataset* list, const char* keyField)
{
    // The emptiness check comes before checkBrowseMode, so nothing is posted on an empty list, and
    // every caller skips its dialog on nullopt.
    if (!list->isActive() || list->isEmpty())
        return std::nullopt;
    // What was typed into the page is saved first, so a dialog or store call starts from it.
    list->checkBrowseMode();
    return list->value(QLatin1String(keyField)).toInt();
}

void TfrmMain::btnNewComputerClick()
{
    // Bringing the Details tab forward first means the new machine's fields are in view when
    // addAndShow makes it the current row.
    ui->pgComputerDetails->setCurrentIndex(0); // "Details"
    addAndShow(m_module->tblComputers, [this] {
        // The record lives only as long as the lambda, and the dialog gets a raw pointer to it, so
        // the dialog must not keep that pointer.
        auto computer = std::make_unique<TComputer>();
        computer->NextService = kNoDate;
        // The purchase date is stored as a day number for today, and NextService starts with no
        // date.
        computer->PurchaseDate = daysFromDate(QDate::currentDate());
        ShowNewComputerDialog(this, computer.get());
    });
}

void TfrmMain::btnNewPartClick()
{
    addAndShow(m_module->qryParts, [this] {
        auto part = std::make_unique<TPart>();
        part->ComputerID = -1; // a spare part
        part->PurchaseDate = daysFromDate(QDate::currentDate());
        ShowNewPartDialog(this, part.get());
    });
}

void TfrmMain::btnNewProductClick()
{
    ui->pgSoftwareDetails->setCurrentIndex(0); // "Product Details"
    addAndShow(m_module->tblProducts, [this] { ShowNewProductDialog(this); });
}

void TfrmMain::ServiceComputer()
{
    ui->pgComputerDetails->setCurrentIndex(0); // "Details"
    // With no current machine no log is started, but the service list is refreshed either way.
    if (const auto machine = currentKey(m_module->tblComputers))
        NewServiceLog(*machine, -1, -1);
    m_module->tblInService->refresh();
}

void TfrmMain::ServiceSparePart()
{
    // "Hardware Components" is the tab met on returning to Machines.
    ui->pgComputerDetails->setCurrentIndex(1);
    // Across the three service commands, NewServiceLog takes a machine, part and product key in
    // that order, with -1 in the two unused slots.
    if (const auto part = currentKey(m_module->qryParts))
        NewServiceLog(-1, *part, -1);
    m_module->tblInService->refresh();
}

void TfrmMain::ServiceSoftwareProduct()
{
    ui->pgSoftwareDetails->setCurrentIndex(0); // "Product Details"
    if (const auto product = currentKey(m_module->tblProducts, "ProductID"))
        NewServiceLog(-1, -1, *product);
    m_module->tblInService->refresh();
}

void TfrmMain::btnMovePartClick()
{
    ui->pgComputerDetails->setCurrentIndex(1); // "Hardware Components"
    if (const auto part = currentKey(m_module->qryParts))
        ShowMoveComponentDialog(this, *part, -1);
    // The part list is re-read even when no dialog was shown, because the move may have changed
    // which parts count as spare.
    reread(m_module->qryParts);
}

void TfrmMain::btnServiceCompleteClick()
{
    // Unlike the service commands, this refresh runs only when a dialog was actually shown.
    if (const auto log = currentKey(m_module->tblInService)) {
        ShowServicingCompleteDialog(this, *log);
        m_module->tblInService->refresh();
    }
}

void TfrmMain::EditComputer()
{
    if (const auto machine = currentKey(m_module->tblComputers))
        ShowEditComputerDialog(this, *machine);
}

void TfrmMain::EditPart()
{
    if (const auto part = currentKey(m_module->qryParts))
        ShowEditPartDialog(this, *part);
}

void TfrmMain::EditProduct()
{
    if (const auto product = currentKey(m_module->tblProducts, "ProductID"))
        ShowEditProductDialog(this, *product);
}

void TfrmMain::EditService()
{
    if (const auto log = currentKey(m_module->tblInService))
        ShowEditServiceDialog(this, *log);
}

void TfrmMain::btnNewVendorClick()
{
    addAndShow(m_module->tblVendors, [this] { ShowNewVendorDialog(this); });
}

void TfrmMain::deleteCurrent(Dataset* list, const QString& kind, const QString& emptyNotice,
    const std::function<std::function<void(qint32)>()>& loadDelete)
{
    // The list is re-read whatever the user answered or the store call did. An empty emptyNotice,
    // as the machine, part and product commands pass, shows no notice for an empty list.
    confirmAndDelete(list, kind, emptyNotice, loadDelete);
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

void TfrmMain::btnDeleteProductClick()
{
    ui->pgSoftwareDetails->setCurrentIndex(0); // "Product Details"
    // Products call confirmAndDelete directly because their key field is ProductID, passed as an
    // extra argument that the other lists do not give.
    confirmAndDelete(m_module->tblProducts, QStringLiteral("software product"), {},
        [] { return store::DeleteProduct(); }, QStringLiteral("ProductID"));
    reread(m_module->tblProducts);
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
    if (const auto vendor = currentKey(m_module->tblVendors))
        ShowEditVendorDialog(this, *vendor);
}

void TfrmMain::dxBarButtonTalvorkClick()
{
    // When the address cannot be opened, the notice names it so the user can open it by hand.
    const QString address = GetWebSite();
    if (!OpenUrl(address))
        ShowNotice(QStringLiteral("No web browser is set up on this computer to open %1.").arg(address), false);
}

void TfrmMain::EmailVendor()
{
    // The address comes straight from the vendor's e-mail field, so an empty field still tries a
    // bare mailto, and the notice then says "this vendor".
    if (!OpenUrl(QStringLiteral("mailto:") + ui->VendorEmail->text()))
        ShowNotice(
            QStringLiteral("No e-mail program is set up on this computer, so no message could be started to "
                           "%1.")
                .arg(ui->VendorEmail->text().isEmpty() ? QStringLiteral("this vendor") : ui->VendorEmail->text()),
            false);
}
