/*
 * Lets the user pick a part template that belongs to no machine template. tblDefSpare, filtered to
 * a negative ComputerID, fills the grid through srcDefSpare. Each change of its current row, and
 * each reset of its rows, calls showPreview, which copies the current row into the boxes on the
 * right and finds the vendor through qryVendors. Next or a double-click stores the current row's
 * key, Cancel and reject store -1, and SelectComponentTemplate returns that key after exec.
 */
#include "ui/machines/QN_dlg_SelectComponentTemplate.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "data/Table.h"
#include "ui/machines/MachineControls.h"
#include "ui/machines/TemplateCommands.h"
#include "ui_QN_dlg_SelectComponentTemplate.h"
#include "widgets/DateBox.h"

namespace {
constexpr int kHelpContext = 180;
}

TfrmComponentTemplateSelection::TfrmComponentTemplateSelection(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmComponentTemplateSelection>())
{
    ui->setupUi(this);
    qryVendors = vendorListQuery(this);
    // Part templates of their own: those that belong to no machine template.
    tblDefSpare = new Table(QStringLiteral("DefaultComponents.db"), this);
    tblDefSpare->setObjectName(QStringLiteral("tblDefSpare"));
    tblDefSpare->setIndexName(QStringLiteral("ComponentDescription"));
    tblDefSpare->setRecordCaption(
        QStringLiteral("Part template"), QStringLiteral("Description"), QStringLiteral("part template list"));
    tblDefSpare->setFilter(QStringLiteral("\"ComputerID\" < 0"));
    srcDefSpare = new DataSource(tblDefSpare, this);
    ui->grdTemplates->setSource(srcDefSpare, {{QStringLiteral("Description"), QStringLiteral("Description")}});
    ui->grdTemplates->setHeaderHidden(true);
    ui->splTemplates->setStretchFactor(0, 2);
    ui->splTemplates->setStretchFactor(1, 3);
    // The splitter opens at 170 and 290 pixels; when it is resized, extra space goes three parts
    // to the preview and two to the list.
    ui->splTemplates->setSizes({170, 290});

    auto* placement = new FormPlacement(this, QStringLiteral("QN_dlg_SelectComponentTemplate"));
    placement->keepWidth(ui->grdTemplates);
    setHelpContext(this, kHelpContext);
    connect(ui->btnNext, &QPushButton::clicked, this, [this] { guarded([this] { btnNextClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->grdTemplates, &DataGrid::rowDoubleClicked, this, [this] { guarded([this] { btnNextClick(); }); });
    connect(tblDefSpare, &Dataset::currentChanged, this, [this] { guarded([this] { showPreview(); }); });
    connect(tblDefSpare, &Dataset::rowsReset, this, [this] { guarded([this] { showPreview(); }); });
    guarded([this] { FormCreate(); });
    // The date is set once here and again on every show through showEvent, so the purchase date
    // reads as the day the dialog appears.
    FormActivate();
}

TfrmComponentTemplateSelection::~TfrmComponentTemplateSelection() = default;

void TfrmComponentTemplateSelection::FormCreate()
{
    const QString directory = InventoryDirectory();
    qryVendors->setDataDirectory(directory);
    tblDefSpare->setDataDirectory(directory);
    // qryVendors opens before tblDefSpare, since showPreview, called below and from the table's
    // signals, looks vendors up through it.
    qryVendors->open();
    tblDefSpare->open();
    // Filled here too, so the boxes show the first row as soon as the table is open.
    showPreview();
}

void TfrmComponentTemplateSelection::FormActivate()
{
    ui->ebPurchaseDate->setText(DateBox::textFor(QDate::currentDate()));
}

void TfrmComponentTemplateSelection::showEvent(QShowEvent* event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TfrmComponentTemplateSelection::showPreview()
{
    Dataset* rows = tblDefSpare;
    ui->ebDescription->setText(currentText(rows, "Description"));
    ui->ebVendor->setText(currentVendor(rows, qryVendors));
    ui->ebMake->setText(currentText(rows, "Make"));
    ui->ebModel->setText(currentText(rows, "Model"));
    ui->ebWarrantyDetails->setText(currentText(rows, "Warranty Details"));
    ui->memNotes->setPlainText(currentText(rows, "Notes"));
}

void TfrmComponentTemplateSelection::btnNextClick()
{
    // An inactive or empty table gives -1, the same value Cancel gives; with no templates listed,
    // Next returns -1 to the caller.
    m_result =
        tblDefSpare->isActive() && !tblDefSpare->isEmpty() ? tblDefSpare->value(QStringLiteral("ID")).toInt() : -1;
    accept();
}

void TfrmComponentTemplateSelection::btnCancelClick()
{
    m_result = -1;
    QDialog::reject();
}

void TfrmComponentTemplateSelection::reject()
{
    btnCancelClick();
}

void TfrmComponentTemplateSelection::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

int SelectComponentTemplate(QWidget* parent)
{
    TfrmComponentTemplateSelection dialog(parent);
    dialog.exec();
    // Read after exec whatever its result, since Next, Cancel and reject each set m_result before
    // closing.
    return dialog.chosenTemplate();
}
