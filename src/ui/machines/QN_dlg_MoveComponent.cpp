/*
 * Moves one part into another machine. ShowMoveComponentDialog first calls listDestinations, which
 * stores the part and source keys and fills the machine box from the inventory database; the
 * dialog is shown only if that finishes. OK turns the typed name into a machine key and loads the
 * store's InstallPart call. It then checks through componentMovedSinceShown that the part is still
 * where it was, may save service logs and check again, then closes with Accepted and installs the
 * part. The new-machine button runs the new-machine dialog and rereads the list afterwards.
 */
#include "ui/machines/QN_dlg_MoveComponent.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/machines/QN_Dlg_NewComputer.h"
#include "ui/servicing/QN_dlg_NewService.h"
#include "ui_QN_dlg_MoveComponent.h"
#include "widgets/Icons.h"

#include <QSqlQuery>

TfrmMoveComponent::TfrmMoveComponent(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmMoveComponent>())
{
    ui->setupUi(this);
    ui->btnNewComputer->setIcon(glyphIcon(Glyph::Machine, true));
    ui->leComputer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->leComputer->setMinimumContentsLength(16);
    // At least 351 pixels wide, and wide enough for the check box's question; fixed in height.
    setMinimumWidth(qMax(351, sizeHint().width()));
    resize(minimumWidth(), height());
    setFixedHeight(qMax(135, sizeHint().height()));
    new FormPlacement(this, QStringLiteral("QN_dlg_MoveComponent"));
    setHelpContext(this, 120);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewComputer, &QToolButton::clicked, this, [this] { guarded([this] { btnNewComputerClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmMoveComponent::~TfrmMoveComponent() = default;

void TfrmMoveComponent::FormCreate()
{
    // The destination list is read once the source machine is known.
}

void TfrmMoveComponent::listDestinations(int partKey, int sourceKey)
{
    m_partKey = partKey;
    m_sourceKey = sourceKey;
    readDestinations();
}

void TfrmMoveComponent::readDestinations()
{
    // Every machine but the source, by name: read straight into the box's list, which a
    // hundred thousand machines fill in a fraction of a second.
    QSqlQuery machines = Connection::shared(InventoryDirectory())
                             .run(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Computers\" WHERE \"ID\" <> ? ORDER BY %1, \"ID\"")
                                      .arg(sqlDialect().caseInsensitive(QStringLiteral("\"Name\""))),
                                 {m_sourceKey});
    // The source machine is left out by binding m_sourceKey to the placeholder; machines with
    // equal names are ordered by ID, so the order holds from one read to the next.
    QList<QPair<int, QString>> list;
    while (machines.next())
        list.append({machines.value(0).toInt(), machines.value(1).toString()});
    ui->leComputer->setVendors(list);
    // No machine is selected after a read, so OK refuses until the user picks or types one.
    ui->leComputer->setVendorId(-1);
}

void TfrmMoveComponent::btnOKClick()
{
    VendorBox* box = ui->leComputer;
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty()) {
        ShowNotice(QStringLiteral("You must select a destination computer before you can move this component"), false);
        return;
    }
    // Text that commitTyped refuses, or that leaves no id selected, gets a notice quoting it:
    // typing "Lab 3" when no listed machine has that name stops here.
    if (!box->commitTyped() || box->vendorId() < 0) {
        ShowNotice(
            QStringLiteral("No machine is called \"%1\". Choose the destination computer from the list.").arg(typed),
            false);
        return;
    }
    const int destination = box->vendorId();
    // The library is loaded before anything is logged: if it cannot be, nothing has changed.
    const auto installPart = loadForDialog<store::InstallPart>(this);
    // Another user may have moved the part while this dialog was open: moving it now would
    // undo their move, and the removal log would name the wrong machine.
    if (const QString moved = componentMovedSinceShown(m_partKey, m_sourceKey); !moved.isEmpty()) {
        // done closes the dialog before the notice shows; the caller gets Rejected, and by this
        // point no log has been saved and no install has been made.
        done(QDialog::Rejected);
        ShowNotice(moved + QStringLiteral(" Nothing was moved."), false);
        return;
    }
    const bool logged = ui->chkLogRemoval->isChecked();
    // For a spare part (source -1) only the installation log is offered. Moving a part from
    // machine 7 to machine 12 first offers a log for 7 reading "Removed component.". It then
    // offers the same record with ComputerID 12 reading "Installed component."; ItemID and
    // SoftwareID stay the same for both.
    if (logged) {
        auto log = std::make_unique<TServiceLog>();
        log->ItemID = m_partKey;
        log->SoftwareID = -1;
        if (m_sourceKey != -1) {
            log->ComputerID = m_sourceKey;
            log->Details.SetText(QStringLiteral("Removed component."));
            ShowNewServiceDialog(this, log.get());
        }
        log->ComputerID = destination;
        log->Details.SetText(QStringLiteral("Installed component."));
        ShowNewServiceDialog(this, log.get());
    }
    if (logged) {
        // Checked a second time because the logging dialogs can stay open for some time while
        // another user moves the part.
        if (const QString moved = componentMovedSinceShown(m_partKey, m_sourceKey); !moved.isEmpty()) {
            done(QDialog::Rejected);
            ShowNotice(moved + QStringLiteral(" It was not moved; the service logs saved here are kept."), false);
            return;
        }
    }
    // Whatever the call does, the dialog closes: the logs saved above stay saved.
    done(QDialog::Accepted);
    installPart(destination, m_partKey);
}

QString componentMovedSinceShown(int component, int machine)
{
    // The left join keeps the part row even when its machine row is gone, so a set ComputerID with
    // a null name means the machine no longer exists.
    QSqlQuery row = Connection::shared(InventoryDirectory())
                        .run(QStringLiteral("SELECT c.\"Description\", c.\"ComputerID\", m.\"Name\" FROM \"Components\" c "
                                            "LEFT JOIN \"Computers\" m ON m.\"ID\" = c.\"ComputerID\" WHERE c.\"ID\" = ?"),
                            {component});
    if (!row.next())
        return QStringLiteral("This component was deleted by another user after it was shown to you.");
    // A null ComputerID counts as -1, and any negative value on both sides means the shelf. A part
    // shown in machine 7 but now in machine 9, named "Front desk", gives a text ending "it is now
    // in Front desk.".
    const int now = row.value(1).isNull() ? -1 : row.value(1).toInt();
    if (now == machine || (now < 0 && machine < 0))
        return {};
    QString place = QStringLiteral("on the spare-parts shelf");
    if (now >= 0)
        place = row.value(2).isNull() ? QStringLiteral("in a machine that no longer exists")
                                      : QStringLiteral("in %1").arg(row.value(2).toString());
    return QStringLiteral("Component %1 was moved by another user after it was shown to you: it is now %2.")
        .arg(row.value(0).toString(), place);
}

void TfrmMoveComponent::btnCancelClick()
{
    QDialog::reject();
}

void TfrmMoveComponent::btnHelpClick()
{
    ShowHelpContext(120);
}

void TfrmMoveComponent::btnNewComputerClick()
{
    {
        auto computer = std::make_unique<TComputer>();
        // The new machine starts with no next service date and with today as its purchase date.
        computer->NextService = kNoDate;
        computer->PurchaseDate = daysFromDate(QDate::currentDate());
        // A machine just created is offered at once, whatever the dialog did.
        struct Reread {
            // The reread sits in a destructor, so it runs when the block ends whether
            // ShowNewComputerDialog returns normally or throws; it also clears any machine chosen
            // before.
            TfrmMoveComponent* dialog;
            ~Reread() { guarded([this] { dialog->readDestinations(); }); }
        } reread{this};
        ShowNewComputerDialog(this, computer.get());
    }
}

int ShowMoveComponentDialog(QWidget* parent, int partKey, int sourceKey)
{
    TfrmMoveComponent dialog(parent);
    // listed turns true only if listDestinations returns; otherwise the dialog is not shown and
    // Rejected is returned.
    bool listed = false;
    guarded([&] {
        dialog.listDestinations(partKey, sourceKey);
        listed = true;
    });
    return listed ? dialog.exec() : QDialog::Rejected;
}
