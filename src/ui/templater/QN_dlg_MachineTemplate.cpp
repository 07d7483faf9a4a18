/*
 * Sets up the template dialog for machine templates: eight entry controls with their fields,
 * Description first as the base class needs, the vendor box and the buttons, with suggestions on
 * only when ComputerLookupsEnabled. ShowMachineTemplateDialog opens it on a new or existing
 * template through execLoaded.
 */
#include "ui/templater/QN_dlg_MachineTemplate.h"

#include "core/Settings.h"
#include "ui/EditRow.h"
#include "ui_QN_dlg_MachineTemplate.h"

namespace {
constexpr int kHelpContext = 350;
}

TfrmMachineTemplate::TfrmMachineTemplate(QWidget* parent)
    : TemplateDialog(parent, QStringLiteral("DefaultComputers.DB"), QStringLiteral("tblDefComputers"),
          QStringLiteral("machine template"), QStringLiteral("QN_dlg_MachineTemplate"), kHelpContext),
      ui(std::make_unique<Ui::TfrmMachineTemplate>())
{
    ui->setupUi(this);
    setMinimumWidth(320);
    setUp({{{"Description", ui->ebDescription}, {"Location", ui->ebLocation}, {"Desk/User", ui->ebUser},
               {"Make", ui->ebMake}, {"Model", ui->ebModel}, {"Warranty Details", ui->ebWarrantyDetails},
               {"Status", ui->cboStatus}, {"Notes", ui->memNotes}},
              ui->leVendor, ui->btnNewVendor, ui->btnOK, ui->btnCancel, ui->btnHelp},
        ComputerLookupsEnabled());
}

TfrmMachineTemplate::~TfrmMachineTemplate() = default;

int ShowMachineTemplateDialog(QWidget* parent, int key)
{
    TfrmMachineTemplate dialog(parent);
    const int result = execLoaded(dialog, [&] {
        if (key < 0)
            dialog.newTemplate();
        else
            dialog.loadTemplate(key);
    });
    // -1 also means nothing saved from savedKey, which starts at -1.
    if (result != QDialog::Accepted)
        return -1;
    return dialog.savedKey();
}
