/*
 * Keeps a page's toolbar commands enabled to match the state of its list. addCommand records each
 * action with what it needs. updateCommands walks that record: Post and Cancel follow an edit in
 * progress, Refresh follows an open list, and row commands follow a list with rows. The list's
 * reset, current-row and state signals re-run updateCommands, as does showing the page. Pages call
 * followDataset for any other dataset their commands depend on.
 */
#include "ui/DetailsPage.h"

#include "app/Notice.h"
#include "data/Dataset.h"
#include "widgets/Icons.h"

#include <QAction>
#include <QBoxLayout>
#include <QToolBar>

// The toolbar is a child of the page, so Qt deletes it with the page. Following the list from
// construction means its signals drive the buttons from the start.
DetailsPage::DetailsPage(Dataset* list, const QString& toolbarName, QWidget* parent)
    : QWidget(parent), m_list(list), m_toolbar(new QToolBar(toolbarName, this))
{
    m_toolbar->setObjectName(toolbarName);
    m_toolbar->setIconSize(QSize(20, 20));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    followDataset(list);
}

void DetailsPage::followDataset(Dataset* dataset)
{
    connect(dataset, &Dataset::rowsReset, this, &DetailsPage::updateCommands);
    connect(dataset, &Dataset::currentChanged, this, &DetailsPage::updateCommands);
    connect(dataset, &Dataset::stateChanged, this, &DetailsPage::updateCommands);
}

QAction* DetailsPage::addCommand(
    const char* name, const QString& text, const QIcon& icon, std::function<void()> handler, Needs needs)
{
    auto* action = new QAction(icon, text, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(text);
    // With an empty handler the action is never connected, so triggering it does nothing unless
    // the caller connects it. The handler is moved into the lambda, so each action owns its own
    // copy.
    if (handler)
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { guarded(handler); });
    // The order of registration is kept. updateCommands tells the navigator buttons apart by
    // pointer, not by this needs value.
    m_commands.emplace_back(action, needs);
    return action;
}

void DetailsPage::addNavigator()
{
    m_toolbar->addSeparator();
    // These three get the default Needs::Rows, but updateCommands matches them by identity first,
    // so their needs are never consulted.
    m_post = addCommand("btnPost", QStringLiteral("Post"), glyphIcon(Glyph::Post), [this] { m_list->post(); });
    m_cancel = addCommand("btnCancel", QStringLiteral("Cancel"), glyphIcon(Glyph::Cancel), [this] { m_list->cancel(); });
    m_refresh = addCommand("btnRefresh", QStringLiteral("Refresh"), glyphIcon(Glyph::Refresh), [this] {
        if (m_list->isActive())
            m_list->refresh();
    });
    m_toolbar->addActions({m_post, m_cancel, m_refresh});
}

bool DetailsPage::listHasRows() const
{
    try {
        // isActive is checked first, so a closed list is never asked whether it is empty.
        return m_list->isActive() && !m_list->isEmpty();
    } catch (const std::exception&) {
        return false; // a list that cannot be read offers no commands on its rows
    }
}

void DetailsPage::updateCommands()
{
    const bool rows = listHasRows();
    const bool editing = m_list->isActive() && m_list->isEditing();
    // Commands registered with Needs::Nothing fall through every branch and keep whatever enabled
    // state they last had.
    for (const auto& [action, needs] : m_commands) {
        if (action == m_post || action == m_cancel)
            action->setEnabled(editing);
        else if (action == m_refresh)
            action->setEnabled(m_list->isActive());
        else if (needs == Needs::Rows)
            action->setEnabled(rows);
    }
}

void DetailsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the page brings the buttons up to date, covering changes that emitted none of the
    // followed signals.
    updateCommands();
}
