// The main window's report commands: the current record's detail report and the report program.

#include "ui/main/TfrmMain.h"

#include "app/Notice.h"
#include "data/DataSource.h"
#include "data/TmodMain.h"
#include "reports/QN_Rep_DetailReports.h"

void TfrmMain::dxBarButtonPrintClick()
{
    runPageReport(0);
}

void TfrmMain::dxBarButtonPreviewClick()
{
    runPageReport(1);
}

void TfrmMain::runPageReport(int destination)
{
    // The report of the page shown, for its current record; with none the key is 0, and the
    // report says that no such record exists.
    const DataSource* page = currentPage().navigator;
    TmodMain* m = m_module;
    if (page == m->srcComputers)
        RunComputerDetailsReport(currentKey(m->tblComputers).value_or(0), destination, this);
    else if (page == m->srcParts)
        RunPartDetailsReport(currentKey(m->qryParts).value_or(0), destination, this);
    else if (page == m->srcProducts)
        RunProductDetailReport(currentKey(m->tblProducts, "ProductID").value_or(0), destination, this);
    else if (page == m->srcVendors)
        RunVendorDetailReport(currentKey(m->tblVendors).value_or(0), destination, this);
}

void TfrmMain::Reportry1Click()
{
    // The report program is a program of its own; one that cannot be started says nothing.
    StartProgram(QStringLiteral("Reportry"));
}
