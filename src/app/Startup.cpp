#include "app/Startup.h"

#include "app/GuardedApplication.h"
#include "app/Notice.h"
#include "app/TfrmSplash.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/SessionRegistry.h"
#include "data/TmodMain.h"
#include "find/TfrmSearch.h"
#include "ui/main/TfrmMain.h"

#include <QPointer>
#include <memory>

int runQuarrinVozi(int argc, char* argv[])
{
    // 1. The application and its title.
    GuardedApplication app(argc, argv);
    nameApplication();

    // 2. The inventory this copy works on for its whole life; register this copy with its
    // other users before any table opens.
    guarded([] {
        const QString directory = GetDataDirectory();
        SetOpenedInventory(directory);
        if (databaseExists(directory)) // a folder without an inventory gets nothing of ours
            registerSession(DefaultNetFileDir());
    });

    // 3. The splash window, visible while the rest loads; message boxes are never under it.
    QPointer<TfrmSplash> splash = new TfrmSplash;
    setSplashWindow(splash);
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // 4. The data module: a failure is shown and the program goes on with empty lists.
    auto module = std::make_unique<TmodMain>();
    guarded([&] { module->modMainCreate(); });

    // 5. The main window; closing it ends the program, whatever other windows are open.
    std::unique_ptr<TfrmMain> mainWindow;
    guarded([&] { mainWindow = std::make_unique<TfrmMain>(module.get()); });
    if (!mainWindow) {
        delete splash.data();
        unregisterSession();
        return 1;
    }
    QObject::connect(mainWindow.get(), &TfrmMain::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    closeOnTerminationSignals(mainWindow.get(), [window = mainWindow.get()] { window->closeForTermination(); });

    // 6. The find window, hidden until "Find" shows it; the main window owns it.
    guarded([&] { mainWindow->setFindWindow(new TfrmSearch(module.get(), mainWindow.get())); });

    // 7. Show it.
    mainWindow->show();

    // 8. The splash window goes.
    setSplashWindow(nullptr);
    delete splash.data();

    // 9. The message loop.
    const int result = QApplication::exec();
    mainWindow.reset();
    module.reset();
    unregisterSession();
    return result;
}
