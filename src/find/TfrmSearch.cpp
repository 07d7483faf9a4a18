/*
 * The non-modal find window: the user chooses a kind of record, a field and a text, and Find opens
 * one query built by search::statement. Each match is then shown in the main window by bringing
 * its page and tab forward and locating the record in the module's lists, masters before details.
 * Find Next steps through the same open query; Cancel and closing only hide the window, so the
 * query stays open between uses. Every slot runs through guarded, and a text that cannot be
 * searched is told in a notice. The kind searched is kept in m_lastKind, so ShowMatch reads the
 * right key columns even after the kind box has changed.
 */
#include "find/TfrmSearch.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Query.h"
#include "data/TmodMain.h"
#include "find/SearchFields.h"
#include "ui_TfrmSearch.h"
#include "widgets/DateBox.h"

#include <QLocale>
#include <QTabWidget>
#include <algorithm>

namespace {

// Shared by the window's help context and its Help button, so both open the same page.
constexpr int kHelpContext = 90;
constexpr int kWidth = 333;
constexpr int kHeight = 151;

// Goes by the caption shown: in the list every field compared as notes, and only those, is
// captioned "Notes".
bool isNotes(const QString& fieldShown)
{
    return fieldShown == QLatin1String("Notes");
}

} // namespace

TfrmSearch::TfrmSearch(TmodMain* module, QWidget* parent)
    : QDialog(parent), qrySearch(new Query({}, this)), ui(std::make_unique<Ui::TfrmSearch>()), m_module(module)
{
    ui->setupUi(this);
    qrySearch->setObjectName(QStringLiteral("qrySearch"));
    qrySearch->setRecordCaption(QStringLiteral("Match"), {}, QStringLiteral("search result"));
    setModal(false);
    // Filled in the list's order, so a box position is also a KindIndex value and a kinds()
    // position.
    for (const search::Kind& kind : search::kinds())
        ui->cboDatabase->addItem(QLatin1String(kind.caption));
    ui->cboDatabase->setCurrentIndex(-1);

    // As narrow as its controls allow and no narrower than its first size; the height stays.
    const int height = std::max(kHeight, sizeHint().height());
    setMinimumWidth(std::max(kWidth, minimumSizeHint().width()));
    setFixedHeight(height);
    resize(std::max(kWidth, minimumSizeHint().width()), height);
    m_placement = new FormPlacement(this, QStringLiteral("Search"));
    m_placement->keepChecked(ui->chkPartialOK);
    setHelpContext(this, kHelpContext);

    // activated fires only for a choice the user makes, not for setCurrentIndex, so showSearch and
    // selectKind update the dependent controls themselves.
    connect(ui->cboDatabase, &QComboBox::activated, this, [this] { guarded([this] { cboDatabaseChange(); }); });
    connect(ui->cboSearchField, &QComboBox::activated, this, [this] { guarded([this] { cboSearchFieldChange(); }); });
    connect(ui->btnFind, &QPushButton::clicked, this, [this] { guarded([this] { btnFindClick(); }); });
    connect(ui->btnFindNext, &QPushButton::clicked, this, [this] { guarded([this] { btnFindNextClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });

    guarded([this] { FormCreate(); });
}

TfrmSearch::~TfrmSearch()
{
    // Still open when the program ends: where it stood is kept for the next start.
    if (isVisible())
        m_placement->save();
}

void TfrmSearch::FormCreate()
{
    // The placement and "Partial match OK" as the user last left them; the query reads the
    // inventory this copy of the program works on.
    m_placement->restore();
    qrySearch->setDataDirectory(InventoryDirectory());
}

void TfrmSearch::showSearch(int kind, int field, const MainWindowPages& pages)
{
    // The pages are kept for ShowMatch, which brings a match's page forward later.
    m_pages = pages;
    selectKind(kind);
    // Choosing the kind has just refilled the field box, so a field past its end leaves no field
    // chosen.
    ui->cboSearchField->setCurrentIndex(field < ui->cboSearchField->count() ? field : -1);
    // The check box follows the field only when the user chooses one; what a preset leaves
    // must still obey the rule for notes.
    ui->chkPartialOK->setEnabled(!isNotes(ui->cboSearchField->currentText()));
    // An open window is only raised; the text gets focus with all of it selected, so typing
    // replaces the last search.
    if (!isVisible())
        show();
    raise();
    activateWindow();
    ui->ebSearch->setFocus();
    ui->ebSearch->selectAll();
}

void TfrmSearch::selectKind(int kind)
{
    ui->cboDatabase->setCurrentIndex(kind >= 0 && kind < ui->cboDatabase->count() ? kind : -1);
    // Called directly, since setting the index does not emit activated.
    cboDatabaseChange();
}

void TfrmSearch::cboDatabaseChange()
{
    // The fields of the chosen kind, none of them chosen yet.
    ui->cboSearchField->clear();
    const int kind = ui->cboDatabase->currentIndex();
    if (kind >= 0)
        for (const search::Field& field : search::kinds()[std::size_t(kind)].fields)
            ui->cboSearchField->addItem(QLatin1String(field.caption));
    ui->cboSearchField->setCurrentIndex(-1);
    // With no field chosen the tick is freed but keeps its state, so one forced by Notes stays
    // ticked.
    ui->chkPartialOK->setEnabled(true);
}

void TfrmSearch::cboSearchFieldChange()
{
    // Notes are always searched for a part of their text.
    const bool notes = isNotes(ui->cboSearchField->currentText());
    // Notes are ticked and locked; other fields free the box without changing the tick.
    if (notes)
        ui->chkPartialOK->setChecked(true);
    ui->chkPartialOK->setEnabled(!notes);
}

void TfrmSearch::btnFindClick()
{
    // The previous query is closed first, so when the statement cannot be built Find Next starts a
    // fresh Find instead of stepping old results.
    qrySearch->close();
    // Set before the statement is built; if building fails the query is closed and ShowMatch does
    // nothing, so the new kind does no harm.
    m_lastKind = ui->cboDatabase->currentIndex();
    const int kind = ui->cboDatabase->currentIndex();
    const int field = ui->cboSearchField->currentIndex();
    const QString text = ui->ebSearch->text();

    // A date may be typed as the date boxes take it, or as year-month-day.
    std::optional<QDate> typedDate = DateBox::parse(text, QLocale());
    if (!typedDate || !typedDate->isValid()) {
        const QDate iso = QDate::fromString(text.trimmed(), Qt::ISODate);
        typedDate = iso.isValid() ? std::optional<QDate>(iso) : std::nullopt;
    }
    search::Statement statement;
    try {
        statement = search::statement(kind, field, text, ui->chkPartialOK->isChecked(), typedDate);
    } catch (const AppError& e) {
        ShowNotice(e.message(), false);
        return;
    }
    qrySearch->setSql(statement.sql);
    qrySearch->setSourceTable(QLatin1String(search::kinds()[std::size_t(kind)].table));
    // Every value the statement names is bound before opening.
    for (auto it = statement.values.constBegin(); it != statement.values.constEnd(); ++it)
        qrySearch->setParam(it.key(), it.value());
    qrySearch->open();
    // Opening leaves the query on its first match, which is shown at once.
    ShowMatch();
}

void TfrmSearch::btnFindNextClick()
{
    // Without an open query (never searched, or the last Find failed) this runs a whole Find.
    if (!qrySearch->isActive()) {
        btnFindClick(); // shows its own outcome
        return;
    }
    qrySearch->next();
    ShowMatch();
}

void TfrmSearch::btnCancelClick()
{
    hide(); // the last search stays open for "Find Next"
}

void TfrmSearch::reject()
{
    // Escape and the close button take the same path as Cancel, so the query stays open for Find
    // Next.
    btnCancelClick();
}

void TfrmSearch::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmSearch::bringForward(QWidget* page, QTabWidget* tabs, QWidget* tab)
{
    // Each part is skipped when the main window gave no page or tab for it.
    if (m_pages.pages && page)
        m_pages.pages->setCurrentWidget(page);
    if (tabs && tab)
        tabs->setCurrentWidget(tab);
}

void TfrmSearch::ShowMatch()
{
    // Nothing to show when the last Find failed before the query opened.
    if (!qrySearch->isActive())
        return;
    // At the end of the results, an empty query means nothing matched at all; otherwise earlier
    // matches were already shown.
    if (qrySearch->eof()) {
        ShowNotice(qrySearch->isEmpty() ? QStringLiteral("No matching records were found")
                                        : QStringLiteral("No more matching records were found"),
            false);
        return;
    }
    TmodMain* m = m_module;
    const auto key = [this](const char* field) { return qrySearch->value(QLatin1String(field)); };
    // Each match is located in the main window's lists after its page is shown (showing
    // the Spare Parts page reads its list afresh); a detail after its master.
    const auto locate = [](Dataset* list, const char* field, const QVariant& value) {
        // A null key or an inactive list counts as not found without searching; keys are compared
        // as whole numbers.
        return !value.isNull() && list->isActive() && list->locate(QLatin1String(field), value.toInt());
    };
    bool shown = false;
    QString kindName;
    QString pageName;
    switch (m_lastKind) {
    case search::kComponents: {
        const QVariant computer = key("ComputerID");
        // A component with a negative ComputerID is a spare part, listed alone on its page; any
        // other is found under its computer, whose list must be moved first.
        if (!computer.isNull() && computer.toInt() < 0) {
            kindName = QStringLiteral("spare part");
            pageName = QStringLiteral("Spare Parts");
            bringForward(m_pages.spareParts);
            shown = locate(m->qryParts, "ID", key("ID"));
        } else {
            kindName = QStringLiteral("component");
            pageName = QStringLiteral("Machines");
            bringForward(m_pages.machines, m_pages.machineTabs, m_pages.components);
            shown = locate(m->tblComputers, "ID", computer) && locate(m->tblComponents, "ID", key("ID"));
        }
        break;
    }
    case search::kComputers:
        kindName = QStringLiteral("machine");
        pageName = QStringLiteral("Machines");
        bringForward(m_pages.machines, m_pages.machineTabs, m_pages.details);
        shown = locate(m->tblComputers, "ID", key("ID"));
        break;
    case search::kInstalledSoftware:
        kindName = QStringLiteral("installation");
        pageName = QStringLiteral("Machines");
        bringForward(m_pages.machines, m_pages.machineTabs, m_pages.installedSoftware);
        // The installation is then found among that computer's installations by its product.
        shown = locate(m->tblComputers, "ID", key("ComputerID")) &&
            locate(m->tblInstallations, "ProductID", key("ProductID"));
        break;
    case search::kSoftwareMedia:
        kindName = QStringLiteral("software medium");
        pageName = QStringLiteral("Software");
        bringForward(m_pages.software, m_pages.softwareTabs, m_pages.media);
        shown = locate(m->tblProducts, "ProductID", key("ProductID")) && locate(m->tblMedia, "MediaID", key("MediaID"));
        break;
    case search::kSoftwareProducts:
        kindName = QStringLiteral("software product");
        pageName = QStringLiteral("Software");
        bringForward(m_pages.software, m_pages.softwareTabs, m_pages.productDetails);
        shown = locate(m->tblProducts, "ProductID", key("ProductID"));
        break;
    case search::kVendors:
        kindName = QStringLiteral("vendor");
        pageName = QStringLiteral("Vendors");
        bringForward(m_pages.vendors);
        shown = locate(m->tblVendors, "ID", key("ID"));
        break;
    default:
        return;
    }
    // The query stays on this match, so Find Next moves past a record the lists do not show.
    if (!shown)
        ShowNotice(QStringLiteral("The %1 found is not listed on the %2 page: it may have been deleted since the "
                                  "search, or the list shows only some records. Press Find Next for the next match.")
                       .arg(kindName, pageName),
            false);
}
