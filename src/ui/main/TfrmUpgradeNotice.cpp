/*
 * Builds the notice dialog from its form, makes the heading bold and a fifth larger, and lets OK
 * close it as accepted.
 */
#include "ui/main/TfrmUpgradeNotice.h"

#include "ui_TfrmUpgradeNotice.h"

TfrmUpgradeNotice::TfrmUpgradeNotice(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmUpgradeNotice>())
{
    ui->setupUi(this);
    QFont heading = ui->labHeading->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    ui->labHeading->setFont(heading);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmUpgradeNotice::~TfrmUpgradeNotice() = default;
