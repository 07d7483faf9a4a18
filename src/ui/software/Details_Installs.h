#pragma once

#include "ui/DetailsPage.h"

#include <memory>

class FormPlacement;
class TmodMain;

namespace Ui {
class TfrmInstalls;
}

// The software installed on the current machine, with each installation's notes edited in
// place and the commands that install, service and remove products. It fills the
// "Installed Software" tab of the Machines page.
class TfrmInstalls : public DetailsPage {
    Q_OBJECT

public:
    explicit TfrmInstalls(TmodMain* module, QWidget* parent = nullptr);
    ~TfrmInstalls() override;

    void btnNewInstallationClick();
    void btnServiceInstallationClick();
    void btnRemoveSoftwareClick();
    void grdInstallationsDblClick();
    // Stores the list's width; the main window calls it as it closes.
    void savePlacement();

private:
    std::unique_ptr<Ui::TfrmInstalls> ui;
    TmodMain* m_module;
    FormPlacement* m_placement;
};
