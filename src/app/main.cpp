#include "app/BrandPicture.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "app/Settings.h"
#include "app/TfrmSplash.h"
#include "data/SessionRegistry.h"
#include "data/TmodMain.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <memory>

int main(int argc, char* argv[])
{
    // 1. The application and its title.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QLatin1String(kSettingsOrganisation));
    QApplication::setApplicationName(QLatin1String(kSettingsApplication));
    QApplication::setApplicationDisplayName(QLatin1String(kApplicationTitle));
    QApplication::setApplicationVersion(QLatin1String(kVersionNumber));
    QApplication::setWindowIcon(QIcon(applicationIcon(64)));
    installHelpKey();

    // 2. The inventory this copy works on for its whole life; register this copy with its
    // other users before any table opens.
    guarded([] {
        SetOpenedInventory(GetDataDirectory());
        registerSession(DefaultNetFileDir());
    });

    // 3. The splash window, visible while the rest loads.
    QPointer<TfrmSplash> splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // 4. The data module: a failure is shown and the program goes on with empty lists.
    auto module = std::make_unique<TmodMain>();
    guarded([&] { module->modMainCreate(); });

    // 5. The main window; closing it ends the program.
    TfrmMain mainWindow(module.get());

    // 7. Show it.
    mainWindow.show();

    // 8. The splash window goes.
    delete splash.data();

    // 9. The message loop.
    const int result = QApplication::exec();
    unregisterSession();
    return result;
}
