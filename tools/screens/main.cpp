// qvozi-screens: renders every window of the program to PNG files, offscreen, so the
// look of each window can be checked without a display.
//   qvozi-screens OUT_DIR DATA_DIR

#include "app/Help.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "app/TfrmAbout.h"
#include "app/TfrmSplash.h"
#include "core/Settings.h"
#include "data/TmodMain.h"
#include "ui/main/TfrmMain.h"
#include "ui/servicing/QN_Dlg_EditVendor.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

bool save(QWidget* window, const QString& outDir, const QString& name)
{
    window->show();
    QApplication::processEvents();
    const QString file = QDir(outDir).filePath(name + QStringLiteral(".png"));
    const bool ok = window->grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
    window->hide();
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of our own, so the user's settings and window placements stay untouched.
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QLatin1String(kSettingsOrganisation));
    QApplication::setApplicationName(QLatin1String(kSettingsApplication));
    const QStringList args = QApplication::arguments();
    if (args.size() != 3 || args[1].startsWith(u'-')) {
        std::fprintf(stderr,
            "Usage: qvozi-screens OUT_DIR DATA_DIR\n\n"
            "Renders every window of Quarrin Vozi, over the inventory in DATA_DIR, to PNG files\n"
            "in OUT_DIR, one per window (and one per page of the main window).\n");
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QString outDir = args[1];
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "qvozi-screens: cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        {"splash", [] { return std::make_unique<TfrmSplash>(); }},
        {"about", [] { return std::make_unique<TfrmAbout>(); }},
    };
    bool ok = true;
    for (const auto& [name, make] : windows) {
        std::unique_ptr<QWidget> window = make();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ok = save(window.get(), outDir, QLatin1String(name)) && ok;
    }

    // The main window on every page, over the inventory in DATA_DIR.
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
        settings.setValue(QStringLiteral("Network Directory"), args[2]);
        settings.sync();
        TmodMain module;
        guarded([&] { module.modMainCreate(); });
        TfrmMain window(&module);
        window.closeDraw = [] { return 1; };
        window.resize(1000, 680);
        window.show();
        QApplication::processEvents();
        const char* const pages[] = {
            "main-machines", "main-spare-parts", "main-software", "main-vendors", "main-servicing"};
        // Each page at a roomy size, then at the smallest size the window allows.
        for (const QSize size : {QSize(1000, 680), window.minimumSize()}) {
            window.resize(size);
            const QString suffix = size == window.minimumSize() ? QStringLiteral("-smallest") : QString();
            for (int page = 0; page < int(std::size(pages)); ++page) {
                window.dxSideBar1ItemClick(window.findChild<QListWidget*>(QStringLiteral("dxSideBar1"))->item(page));
                QApplication::processEvents();
                const QString file =
                    QDir(outDir).filePath(QLatin1String(pages[page]) + suffix + QStringLiteral(".png"));
                const bool saved = window.grab().save(file);
                std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
                ok = saved && ok;
            }
        }

        // The dialogs, over the same inventory.
        TfrmNewVendor newVendor;
        ok = save(&newVendor, outDir, QStringLiteral("QN_Dlg_NewVendor")) && ok;
        TfrmEditVendor editVendor;
        if (module.tblVendors->isActive() && !module.tblVendors->isEmpty())
            guarded([&] { editVendor.loadVendor(module.tblVendors->value(QStringLiteral("ID")).toInt()); });
        ok = save(&editVendor, outDir, QStringLiteral("QN_Dlg_EditVendor")) && ok;
        editVendor.tblVendors->cancel();
    }

    ShowHelpContext(130);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->findChild<QTextBrowser*>())
            ok = save(top, outDir, QStringLiteral("help")) && ok;
    return ok ? 0 : 1;
}
