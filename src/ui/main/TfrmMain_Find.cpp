// The main window's side of the find window.

#include "ui/main/TfrmMain.h"

#include "find/SearchFields.h"
#include "find/TfrmSearch.h"
#include "ui_TfrmMain.h"

// Links the main window to the find window and opens the find window for the page shown.
// setFindWindow keeps the window in a QPointer and updates the commands. showFindWindow returns
// while no window is set; otherwise it picks a search kind and default field from the current
// page, using machines with field 5 for any page not matched.
void TfrmMain::setFindWindow(TfrmSearch* window)
{
    m_frmSearch = window;
    updateCommands();
}

void TfrmMain::showFindWindow()
{
    if (!m_frmSearch)
        return;
    // The kind and field the page lists its records by.
    int kind = search::kComputers;
    int field = 5; // "Name"
    const QWidget* page = ui->pgMain->currentWidget();
    if (page == ui->tabParts) {
        kind = search::kComponents;
        field = 0; // "Description"
    } else if (page == ui->tabSoftwareRepository) {
        kind = search::kSoftwareProducts;
        field = 2; // "Product Name"
    } else if (page == ui->tabVendors) {
        kind = search::kVendors;
        field = 4; // "Organisation"
    }
    // The page and tab widgets are handed over so the find window can bring a found record's page
    // forward itself.
    MainWindowPages pages;
    pages.pages = ui->pgMain;
    pages.machineTabs = ui->pgComputerDetails;
    pages.softwareTabs = ui->pgSoftwareDetails;
    pages.machines = ui->tabComputers;
    pages.spareParts = ui->tabParts;
    pages.software = ui->tabSoftwareRepository;
    pages.vendors = ui->tabVendors;
    pages.servicing = ui->tabServicing;
    pages.details = ui->tabComputerDetails;
    pages.components = ui->tabComponents;
    pages.installedSoftware = ui->tabSoftwareDetails;
    pages.productDetails = ui->tabProductDetails;
    pages.media = ui->tabMediaDetails;
    m_frmSearch->showSearch(kind, field, pages);
}
