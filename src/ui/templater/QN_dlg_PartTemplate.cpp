/*
 * Sets up the template dialog for part templates: five entry controls with Description first, the
 * vendor box and the buttons, with suggestions on when PartLookupsEnabled. ShowPartTemplateDialog
 * renames the record in messages for a part of a machine template and opens a new or existing
 * template.
 */
#include "ui/templater/QN_dlg_PartTemplate.h"

#include "core/Settings.h"
#include "ui/EditRow.h"
#include "ui_QN_dlg_PartTemplate.h"

namespace {
constexpr int kHelpContext = 360;
}

TfrmPartTemplate::TfrmPartTemplate(QWidget* parent)
    : TemplateDialog(parent, QStringLiteral("DefaultComponents.db"), QStringLiteral("tblDefComponents"),
          QStringLiteral("part template"), QStringLiteral("QN_dlg_PartTemplate"), kHelpContext),
      ui(std::make_unique<Ui::TfrmPartTemplate>())
{
    ui->setupUi(this);
    setMinimumWidth(300);
    setUp({{{"Description", ui->ebDescription}, {"Make", ui->ebMake}, {"Model", ui->ebModel},
               {"Warranty Details", ui->ebWarrantyDetails}, {"Notes", ui->memNotes}},
              ui->leVendor, ui->btnNewVendor, ui->btnOK, ui->btnCancel, ui->btnHelp},
        PartLookupsEnabled());
}

TfrmPartTemplate::~TfrmPartTemplate() = default;

int ShowPartTemplateDialog(QWidget* parent, int key, int computerId)
{
    TfrmPartTemplate dialog(parent);
    // Only a positive machine template key changes the wording used in notices and messages.
    if (computerId > 0)
        dialog.setKind(QStringLiteral("machine template part"));
    const int result = execLoaded(dialog, [&] {
        if (key < 0)
            dialog.newTemplate(computerId);
        else
            dialog.loadTemplate(key);
    });
    if (result != QDialog::Accepted)
        return -1;
    return dialog.savedKey();
}
