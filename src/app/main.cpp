#include "app/BrandPicture.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "app/Settings.h"
#include "app/TfrmSplash.h"
#include "data/SessionRegistry.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>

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

    // 2. Register this copy with the other users of the data directory before any table opens.
    guarded([] { registerSession(DefaultNetFileDir()); });

    // 3. The splash window, visible while the rest loads.
    QPointer<TfrmSplash> splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // 4-7. The data module, the main window and the find window are created and shown here.

    // 8. The splash window goes.
    QTimer::singleShot(1500, &app, [&splash] {
        if (splash)
            delete splash.data();
        QApplication::quit();
    });

    // 9. The message loop.
    const int result = QApplication::exec();
    unregisterSession();
    return result;
}
