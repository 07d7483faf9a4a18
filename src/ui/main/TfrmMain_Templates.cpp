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
        addAndShow(m_module->qryParts, [this] { NewPartFromTemplate(this, -1); });
        break;
    default:
        break;
    }
}

void TfrmMain::NewComputerFromTemplate()
{
    ui->pgComputerDetails->setCurrentIndex(0); // "Details"
    addAndShow(m_module->tblComputers, [this] { newComputerFromChosenTemplate(this); });
}

void TfrmMain::btnConfigureTemplatesClick()
{
    // The template desk is a program of its own; one that cannot be started says nothing.
    StartProgram(QStringLiteral("Templater"));
}
