/*
 * Lets the user pick a machine template, previewing its fields, parts and software.
 * machineTemplateTables builds the template, part and software tables from tblProducts, and each
 * table gets a data source and a grid. An array pairs each table with its preview method,
 * connected to both the row-change and reset signals, so moving in any grid refreshes that grid's
 * own boxes. FormCreate opens all five datasets in the inventory directory and fills the three
 * previews once. Next or a double-click stores the current template's key, Cancel stores -1, and
 * SelectComputerTemplate returns that key.
 */
#include "ui/machines/QN_dlg_SelectComputerTemplate.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "data/Table.h"
#include "ui/machines/MachineControls.h"
#include "ui/machines/TemplateCommands.h"
#include "ui_QN_dlg_SelectComputerTemplate.h"
#include "widgets/DateBox.h"

namespace {
constexpr int kHelpContext = 170;
} // namespace

TfrmComputerTemplateSelect::TfrmComputerTemplateSelect(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmComputerTemplateSelect>())
{
    ui->setupUi(this);
    qryVendors = vendorListQuery(this);
    tblProducts = new Table(QStringLiteral("SoftwareProducts.DB"), this);
    tblProducts->setObjectName(QStringLiteral("tblProducts"));
    // tblProducts has to exist before this call, since the call takes it.
    const MachineTemplateTables tables = machineTemplateTables(this, tblProducts);
    tblDefComputers = tables.templates;
    tblDefComponents = tables.parts;
    tblDefInstalledSoftware = tables.software;

    srcDefComputers = new DataSource(tblDefComputers, this);
    srcDefComponents = new DataSource(tblDefComponents, this);
    srcDefInstalledSoftware = new DataSource(tblDefInstalledSoftware, this);
    ui->grdTemplates->setSource(srcDefComputers, {{QStringLiteral("Description"), QStringLiteral("Description")}});
    ui->grdTemplates->setHeaderHidden(true);
    ui->grdComponents->setSource(srcDefComponents, {{QStringLiteral("Description"), QStringLiteral("Description")}});
    // The product column starts 180 pixels wide; the version column is given no width.
    ui->grdSoftware->setSource(srcDefInstalledSoftware,
        {{QStringLiteral("ProductName"), QStringLiteral("Product"), 180},
            {QStringLiteral("Version"), QStringLiteral("Version")}});
    ui->splTemplates->setStretchFactor(0, 2);
    ui->splTemplates->setStretchFactor(1, 3);
    // The splitter opens at 170 and 350 pixels; extra space on resizing goes three parts to the
    // preview and two to the list.
    ui->splTemplates->setSizes({170, 350});
    // The preview opens on its first page.
    ui->pgPreview->setCurrentIndex(0);

    auto* placement = new FormPlacement(this, QStringLiteral("QN_dlg_SelectComputerTemplate"));
    placement->keepWidth(ui->grdTemplates);
    setHelpContext(this, kHelpContext);
    connect(ui->btnNext, &QPushButton::clicked, this, [this] { guarded([this] { btnNextClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->grdTemplates, &DataGrid::rowDoubleClicked, this, [this] { guarded([this] { btnNextClick(); }); });
    const std::pair<Dataset*, void (TfrmComputerTemplateSelect::*)()> previews[] = {
        {tblDefComputers, &TfrmComputerTemplateSelect::showDetails},
        {tblDefComponents, &TfrmComputerTemplateSelect::showComponent},
        {tblDefInstalledSoftware, &TfrmComputerTemplateSelect::showProduct},
    };
    for (const auto& [rows, show] : previews) {
        // C++17 lambdas cannot capture structured bindings, so each lambda takes its own copy of
        // show through an init-capture.
        connect(rows, &Dataset::currentChanged, this, [this, show = show] { guarded([&] { (this->*show)(); }); });
        connect(rows, &Dataset::rowsReset, this, [this, show = show] { guarded([&] { (this->*show)(); }); });
    }
    guarded([this] { FormCreate(); });
    // The date is set here and again on each show through showEvent, so it reads as the day the
    // dialog appears.
    FormActivate();
}

TfrmComputerTemplateSelect::~TfrmComputerTemplateSelect() = default;

void TfrmComputerTemplateSelect::FormCreate()
{
    const QString directory = InventoryDirectory();
    // qryVendors opens first, ahead of the template tables whose previews find vendors through it,
    // and tblProducts opens before the three tables built from it.
    for (Dataset* rows : std::initializer_list<Dataset*>{
             qryVendors, tblProducts, tblDefComputers, tblDefComponents, tblDefInstalledSoftware}) {
        rows->setDataDirectory(directory);
        rows->open();
    }
    // All three previews are filled once here, so the boxes match the first rows right after
    // opening.
    showDetails();
    showComponent();
    showProduct();
}

void TfrmComputerTemplateSelect::FormActivate()
{
    ui->ebPurchaseDate->setText(DateBox::textFor(QDate::currentDate()));
}

void TfrmComputerTemplateSelect::showEvent(QShowEvent* event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TfrmComputerTemplateSelect::showDetails()
{
    Dataset* rows = tblDefComputers;
    ui->ebDescription->setText(currentText(rows, "Description"));
    ui->ebLocation->setText(currentText(rows, "Location"));
    ui->ebUser->setText(currentText(rows, "Desk/User"));
    ui->ebVendor->setText(currentVendor(rows, qryVendors));
    ui->ebMake->setText(currentText(rows, "Make"));
    ui->ebModel->setText(currentText(rows, "Model"));
    ui->ebWarrantyDetails->setText(currentText(rows, "Warranty Details"));
    ui->ebStatus->setText(currentText(rows, "Status"));
    ui->memNotes->setPlainText(currentText(rows, "Notes"));
}

void TfrmComputerTemplateSelect::showComponent()
{
    Dataset* rows = tblDefComponents;
    ui->ebComponentDescription->setText(currentText(rows, "Description"));
    ui->ebComponentVendor->setText(currentVendor(rows, qryVendors));
    ui->ebComponentMake->setText(currentText(rows, "Make"));
    ui->ebComponentModel->setText(currentText(rows, "Model"));
    ui->ebComponentWarrantyDetails->setText(currentText(rows, "Warranty Details"));
}

void TfrmComputerTemplateSelect::showProduct()
{
    Dataset* rows = tblDefInstalledSoftware;
    ui->labProductName->setText(currentText(rows, "ProductName"));
    ui->labPublisher->setText(currentText(rows, "Publisher"));
    ui->labVersion->setText(currentText(rows, "Version"));
    ui->labPlatform->setText(currentText(rows, "Platform"));
}

void TfrmComputerTemplateSelect::btnNextClick()
{
    // An inactive or empty template table gives -1, which the caller cannot tell apart from
    // Cancel.
    m_result = tblDefComputers->isActive() && !tblDefComputers->isEmpty()
        ? tblDefComputers->value(QStringLiteral("ID")).toInt()
        : -1;
    accept();
}

void TfrmComputerTemplateSelect::btnCancelClick()
{
    m_result = -1;
    QDialog::reject();
}

void TfrmComputerTemplateSelect::reject()
{
    btnCancelClick();
}

void TfrmComputerTemplateSelect::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

int SelectComputerTemplate(QWidget* parent)
{
    TfrmComputerTemplateSelect dialog(parent);
    // Read after exec whatever its result; Next, Cancel and reject each set m_result before
    // closing.
    dialog.exec();
    return dialog.chosenTemplate();
}
