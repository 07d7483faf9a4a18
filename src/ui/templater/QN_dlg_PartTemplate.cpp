#include "ui/templater/QN_dlg_PartTemplate.h"

#include "app/Notice.h"
#include "core/Settings.h"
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
    bool loaded = false;
    guarded([&] {
        if (key < 0)
            dialog.newTemplate(computerId);
        else
            dialog.loadTemplate(key);
        loaded = true;
    });
    if (!loaded || dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.savedKey();
}
