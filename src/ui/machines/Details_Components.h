#pragma once

#include "ui/DetailsPage.h"

#include <memory>

class FormPlacement;
class TmodMain;

namespace Ui {
class TfrmComponents;
}

// The components installed in the current machine, with their details edited in place,
// and the commands that create, move, uninstall, service and delete them. It fills the
// "Hardware Components" tab of the main window's Machines page.
class TfrmComponents : public DetailsPage {
    Q_OBJECT

public:
    explicit TfrmComponents(TmodMain* module, QWidget* parent = nullptr);
    ~TfrmComponents() override;

    void FormCreate();
    void btnNewComponentClick();
    void btnChooseTemplateClick();
    void btnMoveComponentClick();
    void btnUninstallComponentClick();
    void btnServiceComponentClick();
    void btnDeleteComponentClick();
    void grdComponentDblClick();

    // Stores the list's width; the main window calls it as it closes.
    void savePlacement();

protected:
    void updateCommands() override;

private:
    void setUpToolbar();
    // The current machine's key, or -1 when no machine is current.
    int currentMachine() const;
    // The current component's key; -1 when the machine has none. Saves what was typed
    // into its details first, so a dialog or store call starts from it.
    int currentComponent();
    void refreshComponents();

    std::unique_ptr<Ui::TfrmComponents> ui;
    TmodMain* m_module;
    FormPlacement* m_placement = nullptr;
    QAction* m_newComponent = nullptr;
    QAction* m_newButton = nullptr;
    QAction* m_chooseTemplate = nullptr;
};
