/*
 * Runs the dialog for one software installation. The product's name, publisher, version and
 * platform are read-only lookups into a products table, and only the notes can be edited. The
 * constructor builds both tables and the data source that binds the controls. FormCreate then
 * points the tables at the inventory directory and opens them, and loadInstallation narrows the
 * installations table to the key and starts the edit. OK checks the notes and posts, passing a
 * reload of the same key. Cancel, Escape and the close box cancel the edit.
 */
#include "ui/software/QN_Dlg_EditInstallation.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/DataSource.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui_QN_Dlg_EditInstallation.h"
#include "widgets/DataControls.h"

namespace {

constexpr int kHelpContext = 190;
// The four product labels are drawn in this colour as read-only text.
const QColor kNavy(0x00, 0x00, 0x80);

} // namespace

TfrmEditInstallation::TfrmEditInstallation(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmEditInstallation>())
{
    ui->setupUi(this);
    tblProducts = new Table(QStringLiteral("SoftwareProducts.DB"), this);
    tblProducts->setObjectName(QStringLiteral("tblProducts"));
    tblInstallations = new Table(QStringLiteral("InstalledSoftware.DB"), this);
    tblInstallations->setObjectName(QStringLiteral("tblInstallations"));
    // Key -1 lists no rows, so opening the table reads none until loadInstallation sets the real
    // key.
    listOnly(*tblInstallations, QStringLiteral("ID"), -1);
    tblInstallations->setRecordCaption(
        QStringLiteral("Installation"), QStringLiteral("ProductName"), QStringLiteral("list of installations"));
    using F = FieldSpec;
    // The installation row stores only ID, ComputerID, ProductID and Notes; the four product
    // fields are looked up in tblProducts by ProductID.
    tblInstallations->setFields({F::data("ID"), F::data("ComputerID"), F::data("ProductID"), F::data("Notes"),
        F::lookup("ProductName", "ProductID", tblProducts, "ProductID", "ProductName"),
        F::lookup("Version", "ProductID", tblProducts, "ProductID", "Version"),
        F::lookup("Publisher", "ProductID", tblProducts, "ProductID", "Publisher"),
        F::lookup("Platform", "ProductID", tblProducts, "ProductID", "Platform")});
    srcInstallations = new DataSource(tblInstallations, this);
    srcInstallations->setObjectName(QStringLiteral("srcInstallations"));
    bindControls(srcInstallations,
        {{ui->labPublisherValue, "Publisher"}, {ui->labProductValue, "ProductName"}, {ui->labVersionValue, "Version"},
            {ui->labPlatformValue, "Platform"}, {ui->memNotes, "Notes"}});
    for (QWidget* text : {ui->labPublisherValue, ui->labProductValue, ui->labVersionValue, ui->labPlatformValue})
        setReadOnlyColour(text, kNavy);
    new FormPlacement(this, QStringLiteral("QN_Dlg_EditInstallation"));
    setHelpContext(this, kHelpContext);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    // FormCreate runs last, once the tables, their fields and the bindings all exist.
    guarded([this] { FormCreate(); });
}

TfrmEditInstallation::~TfrmEditInstallation() = default;

void TfrmEditInstallation::FormCreate()
{
    // No lookup switch applies here.
    tblProducts->setDataDirectory(InventoryDirectory());
    tblInstallations->setDataDirectory(InventoryDirectory());
    // Products is opened first, as it is the source of the lookup fields.
    tblProducts->open();
    tblInstallations->open();
}

void TfrmEditInstallation::loadInstallation(int key)
{
    listOnlyOrRaise(*tblInstallations, QStringLiteral("ID"), key, QStringLiteral("software installation"));
    tblInstallations->edit();
}

void TfrmEditInstallation::btnOKClick()
{
    // A note too long to show whole cannot be edited here; only a note typed here is checked.
    if (!ui->memNotes->isReadOnly()) {
        const QString problem = schema::textSizeProblem(
            *tblInstallations->table()->field(QStringLiteral("Notes")), ui->memNotes->toPlainText());
        if (!problem.isEmpty()) {
            ShowNotice(problem, false);
            ui->memNotes->setFocus();
            return;
        }
    }
    // The key is read before posting so the reload can find the same row again.
    const int key = tblInstallations->value(QStringLiteral("ID")).toInt();
    postAndClose(this, *tblInstallations, {QStringLiteral("software installation")}, [this, key] { loadInstallation(key); });
}

void TfrmEditInstallation::btnCancelClick()
{
    // Cancelling drops any unposted change to the notes before the dialog closes.
    tblInstallations->cancel();
    QDialog::reject();
}

void TfrmEditInstallation::reject()
{
    // Goes through guarded like the Cancel button, so a failure while cancelling is handled the
    // same way.
    guarded([this] { btnCancelClick(); });
}

void TfrmEditInstallation::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

int ShowEditInstallationDialog(QWidget* parent, int key)
{
    TfrmEditInstallation dialog(parent);
    // The installation is loaded as part of showing the dialog, with the key the caller gave.
    return execLoaded(dialog, [&] { dialog.loadInstallation(key); });
}
