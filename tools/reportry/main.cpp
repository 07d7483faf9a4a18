// Reportry: detail reports of many records at once, a window of its own that Quarrin Vozi
// starts from its Tools menu ("Report Loom").
//   Reportry [--data DIR]
// Without --data it reads the inventory the settings name, as Quarrin Vozi does. It ends
// with 1 when there is no inventory or its records cannot be read, 2 for arguments it
// does not understand. With REPORTRY_MESSAGES=stderr in the environment its messages
// are written to standard error instead of shown, for scripts that run it unattended.

#include "app/CompanionProgram.h"
#include "ui/reportry/TfrmReportry.h"

#include <memory>

int main(int argc, char* argv[])
{
    return runCompanionProgram(argc, argv,
        {"Reportry",
            "Usage: Reportry [--data DIR]\n\n"
            "Previews, prints or saves as PDF the detail reports of records of the inventory\n"
            "in DIR, or of the inventory that"
            " Quarrin Vozi's settings name when DIR is not given.\n",
            "REPORTRY_MESSAGES",
            QStringLiteral("There is no inventory in %1, so there is nothing to report on.\n\n"
                    "Start Reportry from Quarrin Vozi's Report Loom command, or name the folder "
                    "of an inventory with --data."),
            [] {
                // The machines listed.
                auto window = std::make_unique<TfrmReportry>();
                window->FormCreate();
                return window;
            }});
}
