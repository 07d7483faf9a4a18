// The main window's export command.

#include "ui/main/TfrmMain.h"

#include "app/Notice.h"
#include "ui/export/TfrmExport.h"

// Describes the workbook export in a notice with a choice, and stops if the notice returns 2. Any
// other answer hands the window to ExportInventory, which chooses the file, writes the sheets and
// opens the workbook.
void TfrmMain::ExportToExcel()
{
    const QString text = QStringLiteral(
        "The export function in Network Quarrin Vozi writes your inventory information to a spreadsheet workbook "
        "(.xlsx) in a file that you choose, and then opens it with your spreadsheet program. The workbook holds "
        "one worksheet each for machines, installed software, hardware components, vendors, software products, "
        "software media and service logs.");
    if (ShowNotice(text + QStringLiteral("\n\r\n\rClick OK if you wish to continue."), true) == 2)
        return;
    ExportInventory(this);
}
