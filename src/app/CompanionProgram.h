#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// A program of its own beside Quarrin Vozi (the service history, the template desk, the
// report program), over the same inventory: "[--data DIR]", else the inventory the
// settings name; it is registered as one of the inventory's users while it runs. It ends
// with 1 when there is no inventory or its window cannot be filled, 2 for arguments it
// does not understand. With NAME_MESSAGES=stderr in the environment its
// messages are written to standard error instead of shown, for scripts that run it
// unattended.
struct CompanionProgram {
    const char* name; // "Servicenook"
    const char* usage; // the text of --help
    const char* messagesVariable; // "SERVICENOOK_MESSAGES"
    QString noInventory; // the message when there is no inventory; %1 is its folder
    // Creates the window and fills it; raises when it cannot be filled.
    std::function<std::unique_ptr<QWidget>()> openWindow;
};

int runCompanionProgram(int argc, char* argv[], const CompanionProgram& program);
