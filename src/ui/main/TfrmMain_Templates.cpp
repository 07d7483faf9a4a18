// The main window's template commands.

#include "ui/main/TfrmMain.h"

#include "app/Notice.h"
#include "data/TmodMain.h"
#include "ui/machines/TemplateCommands.h"
#include "ui_TfrmMain.h"

void TfrmMain::setUpTemplateCommands()
{
    connect(ui->dxBarButtonChooseTemplate, &QAction::triggered, this,
        [this] { guarded([this] { dxBarButtonChooseTemplateClick(); }); });
    connect(
        ui->actTemplateDesk, &QAction::triggered, this, [this] { guarded([this] { btnConfigureTemplatesClick(); }); });
}

void TfrmMain::dxBarButtonChooseTemplateClick()
{
    switch (ui->pgMain->currentIndex()) {
    case 0: // Machines
        NewComputerFromTemplate();
        break;
    case 1: // Spare Parts
        NewPartFromTemplate(this, -1);
        reread(m_module->qryParts);
        break;
    default:
        break;
    }
}

void TfrmMain::NewComputerFromTemplate()
{
    ui->pgComputerDetails->setCurrentIndex(0); // "Details"
    try {
        newComputerFromChosenTemplate(this);
    } catch (...) {
        // The list is brought up to date whatever happened.
        m_module->tblComputers->refresh();
        throw;
    }
    m_module->tblComputers->refresh();
}

void TfrmMain::btnConfigureTemplatesClick()
{
    // The template desk is a program of its own; one that cannot be started says nothing.
    StartProgram(QStringLiteral("Templater"));
}
