// Templater: the template desk, where the machine and part templates of the inventory are
// kept; Quarrin Vozi starts it from Tools > Template Desk.
//   Templater [--data DIR]
// Without --data it opens the inventory the settings name, as Quarrin Vozi does. It ends
// with 1 when there is no inventory or its templates cannot be read, 2 for arguments it
// does not understand. With TEMPLATER_MESSAGES=stderr in the environment its messages are
// written to standard error instead of shown, for scripts that run it unattended.

#include "app/CompanionProgram.h"
#include "ui/templater/TfrmTemplater.h"

#include <memory>

int main(int argc, char* argv[])
{
    return runCompanionProgram(argc, argv,
        {"Templater",
            "Usage: Templater [--data DIR]\n\n"
            "Opens the template desk over the inventory in DIR, or over the inventory that\n"
            "Quarrin Vozi's settings name when DIR is not given.\n",
            "TEMPLATER_MESSAGES",
            QStringLiteral("There is no inventory in %1, so there are no templates to show.\n\n"
                    "Start Templater from Quarrin Vozi's Tools menu, or name the folder "
                    "of an inventory with --data."),
            [] {
                // The templates listed.
                auto window = std::make_unique<TfrmTemplater>();
                window->FormCreate();
                return window;
            }});
}
