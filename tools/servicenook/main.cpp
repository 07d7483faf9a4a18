// Servicenook: the service history of the inventory, a window of its own that Quarrin Vozi
// starts from its Servicing page.
//   Servicenook [--data DIR]
// Without --data it reads the inventory the settings name, as Quarrin Vozi does. It ends
// with 1 when there is no inventory or its service logs cannot be read, 2 for arguments it
// does not understand. With SERVICENOOK_MESSAGES=stderr in the environment its messages
// are written to standard error instead of shown, for scripts that run it unattended.

#include "app/CompanionProgram.h"
#include "ui/servicenook/TfrmServiceHistory.h"

#include <memory>

int main(int argc, char* argv[])
{
    return runCompanionProgram(argc, argv,
        {"Servicenook",
            "Usage: Servicenook [--data DIR]\n\n"
            "Shows the service history of the inventory in DIR, or of the inventory that\n"
            "Quarrin Vozi's settings name when DIR is not given.\n",
            "SERVICENOOK_MESSAGES",
            QStringLiteral("There is no inventory in %1, so there is no service history to show.\n\n"
                    "Start Servicenook from Quarrin Vozi's Servicing page, or name the folder "
                    "of an inventory with --data."),
            [] {
                // The service logs listed.
                auto window = std::make_unique<TfrmServiceHistory>();
                window->FormCreate();
                return window;
            }});
}
