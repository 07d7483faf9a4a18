// The main window's "Repair Databases" command.

#include "TfrmMain.h"

#include "app/Notice.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/DatabaseRepair.h"
#include "data/RepairProtocol.h"
#include "data/TmodMain.h"

#include <QApplication>
#include <QStatusBar>
#include <exception>

void TfrmMain::showStage(const QString& stage)
{
    statusBar()->showMessage(stage);
    statusBar()->repaint(); // the repair holds the event loop; show the stage now
}

void TfrmMain::RepairDatabases1Click()
{
    if (CountDatabaseUsers() > 1) {
        const int users = CountDatabaseUsers();
        ShowNotice(otherUsersMessage(users - 1), false);
        return;
    }
    // Edits in progress are saved first; one that cannot be saved stops the command here,
    // before anything is closed.
    for (Dataset* dataset : m_module->datasets())
        if (dataset->isEditing())
            dataset->post();

    showStage(QStringLiteral("Closing databases"));
    m_module->RefreshTimer->stop();
    for (Dataset* dataset : m_module->datasets())
        dataset->close();
    // The library may put a rebuilt file in place of the database: nothing of this process
    // may keep the old one open.
    Connection::closeShared();

    showStage(QStringLiteral("Repairing databases"));
    std::exception_ptr failure;
    // The library's count of what it repaired and what it could not: a message about
    // repairs that all succeeded is news, not an error.
    struct Outcome {
        bool known = false;
        int repaired = 0;
        int unrepaired = 0;
    } outcome;
    repair::Session session{};
    session.size = sizeof(session);
    session.context = &outcome;
    session.outcome = [](void* context, int repaired, int unrepaired) {
        auto* o = static_cast<Outcome*>(context);
        *o = {true, repaired, unrepaired};
    };
    QString repairedMessage;
    QApplication::setOverrideCursor(Qt::WaitCursor); // the window waits for the library
    try {
        QByteArray directory;
        CheckTables(checkArguments(false, InventoryDirectory(), directory), &session);
    } catch (const AppError& error) {
        if (outcome.known && outcome.unrepaired == 0 && outcome.repaired > 0)
            repairedMessage = error.message();
        else
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    QApplication::restoreOverrideCursor();

    // Whatever the library reported, the lists are opened again: a window without its
    // lists would only show errors until the program is restarted.
    showStage(QStringLiteral("Refreshing databases"));
    m_module->modMainCreate();
    updateNavigator();
    updateCommands();
    showStage(QStringLiteral("Done"));
    if (failure)
        std::rethrow_exception(failure);
    if (!repairedMessage.isEmpty())
        ShowNotice(repairedMessage, false);
}
