// qvozi-screens: renders every window of the program to PNG files, offscreen, so the
// look of each window can be checked without a display.
//   qvozi-screens OUT_DIR DATA_DIR

#include "app/Help.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "app/TfrmAbout.h"
#include "app/TfrmSplash.h"
#include "core/Settings.h"
#include "data/Table.h"
#include "data/TmodMain.h"
#include "records/InventoryObjects.h"
#include "find/TfrmSearch.h"
#include "ui/machines/QN_dlg_MoveComponent.h"
#include "ui/machines/QN_Dlg_EditComputer.h"
#include "ui/machines/QN_Dlg_NewComputer.h"
#include "ui/machines/QN_dlg_EditPart.h"
#include "ui/machines/QN_dlg_NewPart.h"
#include "ui/main/TfrmMain.h"
#include "ui/servicenook/TfrmServiceHistory.h"
#include "ui/servicing/QN_Dlg_EditVendor.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "ui/servicing/QN_dlg_EditService.h"
#include "ui/servicing/QN_dlg_NewService.h"
#include "ui/servicing/QN_dlg_ServicingComplete.h"
#include "ui/software/QN_Dlg_EditInstallation.h"
#include "ui/software/QN_Dlg_EditMedia.h"
#include "ui/software/QN_Dlg_EditProduct.h"
#include "ui/software/QN_Dlg_NewMedia.h"
#include "ui/software/QN_Dlg_NewProduct.h"
#include "ui/software/QN_dlg_SelectID.h"
#include "ui/machines/QN_dlg_SelectComponentTemplate.h"
#include "ui/machines/QN_dlg_SelectComputerTemplate.h"
#include "ui/templater/QN_dlg_MachineTemplate.h"
#include "ui/templater/QN_dlg_PartTemplate.h"
#include "ui/templater/TfrmTemplater.h"

#include "data/Database.h"
#include "reports/ReportRenderer.h"
#include "ui/reportry/TfrmReportry.h"

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QSettings>
#include <QTemporaryDir>
#include "ui/export/TfrmExport.h"
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Shows the widget and runs pending events so it is laid out and painted, grabs it into a PNG
// named after it in the output folder, prints "wrote" or "FAILED" with the path, then hides it
// again. Callers write "ok = save(...) && ok" with save on the left, so every shot is still taken
// after an earlier one has failed and any single failure leaves ok false.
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
    // This has to be set before QApplication is constructed, because the platform plugin is picked
    // then; with the offscreen platform no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of our own, so the user's settings and window placements stay untouched.
    QTemporaryDir settingsDir;
    // Points the per-user configuration folder at the temporary folder, before the application
    // object exists. The folder is removed when settingsDir goes out of scope at the end of main.
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    // The same organisation and application names as the program's own settings, so the QSettings
    // written below are the ones the data module reads.
    QApplication::setOrganizationName(QLatin1String(kSettingsOrganisation));
    QApplication::setApplicationName(QLatin1String(kSettingsApplication));
    const QStringList args = QApplication::arguments();
    // Exactly two arguments are required, and the first must not look like an option. For example
    // "qvozi-screens --help" has only one argument, so it prints the usage.
    if (args.size() != 3 || args[1].startsWith(u'-')) {
        std::fprintf(stderr,
            "Usage: qvozi-screens OUT_DIR DATA_DIR\n\n"
            "Renders every window of Quarrin Vozi, over the inventory in DATA_DIR, to PNG files\n"
            "in OUT_DIR, one per window (and one per page of the main window).\n");
        // Asking for --help ends with 0; any other wrong command line ends with 2.
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QString outDir = args[1];
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "qvozi-screens: cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    // Windows that need no inventory, each made fresh by its own factory.
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        {"splash", [] { return std::make_unique<TfrmSplash>(); }},
        {"about", [] { return std::make_unique<TfrmAbout>(); }},
    };
    bool ok = true;
    for (const auto& [name, make] : windows) {
        std::unique_ptr<QWidget> window = make();
        // With delete-on-close off, the widget is destroyed only by its unique_ptr at the end of
        // the iteration.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ok = save(window.get(), outDir, QLatin1String(name)) && ok;
    }

    // The main window on every page, over the inventory in DATA_DIR.
    {
        // Writes DATA_DIR as the inventory folder into the temporary settings, and syncs them,
        // before the data module is created and opens that inventory.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
        settings.setValue(QStringLiteral("Network Directory"), args[2]);
        settings.sync();
        TmodMain module;
        // Like every step below that reads the inventory, this runs inside guarded.
        guarded([&] { module.modMainCreate(); });
        TfrmMain window(&module);
        window.closeDraw = [] { return 1; };
        // 1000 by 680 is the roomy size that is used again for the later shots.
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
                // Each page is selected by passing the side bar item at that index to the window's
                // click handler, so the order of the pages array has to match the order of the
                // side bar items.
                window.dxSideBar1ItemClick(window.findChild<QListWidget*>(QStringLiteral("dxSideBar1"))->item(page));
                QApplication::processEvents();
                const QString file =
                    QDir(outDir).filePath(QLatin1String(pages[page]) + suffix + QStringLiteral(".png"));
                const bool saved = window.grab().save(file);
                std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
                ok = saved && ok;
            }
        }

        // The components page of the first machine, and the move dialog of its first component.
        window.resize(1000, 680);
        window.dxSideBar1ItemClick(window.findChild<QListWidget*>(QStringLiteral("dxSideBar1"))->item(0));
        // Second tab of the machine details, on the first machine, since the Machines page was
        // just selected.
        window.findChild<QTabWidget*>(QStringLiteral("pgComputerDetails"))->setCurrentIndex(1);
        QApplication::processEvents();
        ok = save(&window, outDir, QStringLiteral("main-machines-components")) && ok;
        // save hid the window, so it is shown again before the next tab is chosen and grabbed.
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("pgComputerDetails"))->setCurrentIndex(2);
        QApplication::processEvents();
        ok = save(&window, outDir, QStringLiteral("main-machines-installed-software")) && ok;
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("pgComputerDetails"))->setCurrentIndex(0);
        // The media of the first software product.
        window.dxSideBar1ItemClick(window.findChild<QListWidget*>(QStringLiteral("dxSideBar1"))->item(2));
        // The software page was selected just before, so this is the media tab of its current
        // product.
        window.findChild<QTabWidget*>(QStringLiteral("pgSoftwareDetails"))->setCurrentIndex(1);
        QApplication::processEvents();
        ok = save(&window, outDir, QStringLiteral("main-software-media")) && ok;
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("pgSoftwareDetails"))->setCurrentIndex(0);
        // Back to the Machines page, so the current rows of the components and computers tables
        // belong to the first machine when the move dialog reads them.
        window.dxSideBar1ItemClick(window.findChild<QListWidget*>(QStringLiteral("dxSideBar1"))->item(0));
        // Destinations are listed only when the components table is open and has a row; otherwise
        // the dialog is saved empty.
        TfrmMoveComponent move;
        guarded([&] {
            if (module.tblComponents->isActive() && !module.tblComponents->isEmpty())
                move.listDestinations(module.tblComponents->value(QStringLiteral("ID")).toInt(),
                    module.tblComputers->value(QStringLiteral("ID")).toInt());
        });
        ok = save(&move, outDir, QStringLiteral("QN_dlg_MoveComponent")) && ok;

        // The dialogs, over the same inventory.
        TfrmNewVendor newVendor;
        ok = save(&newVendor, outDir, QStringLiteral("QN_Dlg_NewVendor")) && ok;
        TfrmEditVendor editVendor;
        if (module.tblVendors->isActive() && !module.tblVendors->isEmpty())
            guarded([&] { editVendor.loadVendor(module.tblVendors->value(QStringLiteral("ID")).toInt()); });
        ok = save(&editVendor, outDir, QStringLiteral("QN_Dlg_EditVendor")) && ok;
        editVendor.tblVendors->cancel();

        // The service-log dialogs, on the first open log of the Servicing page (a fitted
        // component names both its machine and itself where the inventory has one).
        {
            // -1 marks "no log found"; logKey stays -1 when the service table is closed or empty,
            // and then the edit and complete dialogs are saved without a loaded record.
            int logKey = -1;
            int computerId = -1, itemId = -1, softwareId = -1;
            guarded([&] {
                Table* logs = module.tblInService;
                if (!logs->isActive() || logs->isEmpty())
                    return;
                // The first log is the fallback when no row in the scan names both a machine and a
                // component.
                logs->first();
                logKey = logs->value(QStringLiteral("ID")).toInt();
                // At most the first 200 rows are scanned for a log whose ComputerID and ItemID are
                // both 0 or more. For example, if row 0 has ItemID -1 and row 1 has both IDs set,
                // row 1's ID is chosen.
                for (int row = 0; row < std::min(logs->rowCount(), 200); ++row)
                    if (logs->valueAt(row, QStringLiteral("ComputerID")).toInt() >= 0 &&
                        logs->valueAt(row, QStringLiteral("ItemID")).toInt() >= 0) {
                        logKey = logs->valueAt(row, QStringLiteral("ID")).toInt();
                        break;
                    }
                // Moves the table's cursor onto the chosen log, so the value() calls below read
                // that row and not the first one.
                logs->locate(QStringLiteral("ID"), logKey);
                computerId = logs->value(QStringLiteral("ComputerID")).toInt();
                itemId = logs->value(QStringLiteral("ItemID")).toInt();
                softwareId = logs->value(QStringLiteral("SoftwareID")).toInt();
            });
            // A new log is filled from the chosen row's IDs, as the new-service dialog would be
            // opened for it; any ID not found stays -1.
            TServiceLog log;
            log.ComputerID = computerId;
            log.ItemID = itemId;
            log.SoftwareID = softwareId;
            log.Details.SetText(QStringLiteral("Removed component."));
            TfrmNewService newService(&log);
            guarded([&] { newService.loadServiceLog(); });
            ok = save(&newService, outDir, QStringLiteral("QN_dlg_NewService")) && ok;
            // Ticking the done box gives a second shot of the same dialog in its completed state.
            newService.findChild<QCheckBox*>(QStringLiteral("chkDone"))->setChecked(true);
            ok = save(&newService, outDir, QStringLiteral("QN_dlg_NewService-completed")) && ok;
            newService.detachServiceLog();
            TfrmEditService editService;
            if (logKey >= 0)
                guarded([&] { editService.loadService(logKey); });
            ok = save(&editService, outDir, QStringLiteral("QN_dlg_EditService")) && ok;
            // Each edit dialog's table is cancelled once its shot has been taken, here and below.
            editService.tblService->cancel();
            TfrmServiceComplete complete;
            if (logKey >= 0)
                guarded([&] { complete.loadService(logKey); });
            ok = save(&complete, outDir, QStringLiteral("QN_dlg_ServicingComplete")) && ok;
            complete.tblServiceComplete->cancel();
        }
        // The machine and part dialogs: new ones as the "New" commands prepare their records,
        // edit ones on the first machine and the first part of the inventory.
        {
            TComputer computer;
            computer.VendorID = -1;
            computer.NextService = kNoDate;
            // The purchase date is today, in the day count that daysFromDate gives.
            computer.PurchaseDate = daysFromDate(QDate::currentDate());
            TfrmNewComputer newComputer(&computer);
            ok = save(&newComputer, outDir, QStringLiteral("QN_Dlg_NewComputer")) && ok;
            TfrmEditComputer editComputer;
            if (module.tblComputers->isActive() && !module.tblComputers->isEmpty())
                guarded([&] { editComputer.loadComputer(module.tblComputers->value(QStringLiteral("ID")).toInt()); });
            ok = save(&editComputer, outDir, QStringLiteral("QN_Dlg_EditComputer")) && ok;
            editComputer.tblComputers->cancel();
            TPart part;
            part.ComputerID = -1;
            part.VendorID = -1;
            part.PurchaseDate = daysFromDate(QDate::currentDate());
            TfrmNewPart newPart(&part);
            ok = save(&newPart, outDir, QStringLiteral("QN_dlg_NewPart")) && ok;
            TfrmEditPart editPart;
            // The part dialog's own parts table supplies its record: its first row, not the
            // module's current part.
            guarded([&] {
                if (editPart.tblParts->isActive() && !editPart.tblParts->isEmpty()) {
                    editPart.tblParts->first();
                    editPart.loadPart(editPart.tblParts->value(QStringLiteral("ID")).toInt());
                }
            });
            ok = save(&editPart, outDir, QStringLiteral("QN_dlg_EditPart")) && ok;
            editPart.tblParts->cancel();
        }
        // The service history (the Servicenook program), at its first size and at its smallest.
        TfrmServiceHistory history;
        guarded([&] { history.FormCreate(); });
        ok = save(&history, outDir, QStringLiteral("Servicenook")) && ok;
        // The smallest shot uses the window's minimum size.
        history.resize(history.minimumSize());
        ok = save(&history, outDir, QStringLiteral("Servicenook-smallest")) && ok;
        // The software dialogs, on the first product, medium and installation listed.
        {
            TfrmNewProduct newProduct;
            ok = save(&newProduct, outDir, QStringLiteral("QN_Dlg_NewProduct")) && ok;
            TfrmEditProduct editProduct;
            if (module.tblProducts->isActive() && !module.tblProducts->isEmpty())
                guarded(
                    [&] { editProduct.loadProduct(module.tblProducts->value(QStringLiteral("ProductID")).toInt()); });
            ok = save(&editProduct, outDir, QStringLiteral("QN_Dlg_EditProduct")) && ok;
            editProduct.tblProducts->cancel();
            TfrmNewMedia newMedia;
            ok = save(&newMedia, outDir, QStringLiteral("QN_Dlg_NewMedia")) && ok;
            TfrmEditMedia editMedia;
            if (module.tblMedia->isActive() && !module.tblMedia->isEmpty())
                guarded([&] { editMedia.loadMedium(module.tblMedia->value(QStringLiteral("MediaID")).toInt()); });
            ok = save(&editMedia, outDir, QStringLiteral("QN_Dlg_EditMedia")) && ok;
            editMedia.tblMedia->cancel();
            TfrmItemIDSelection selection;
            guarded([&] { selection.loadProducts(); });
            ok = save(&selection, outDir, QStringLiteral("QN_dlg_SelectID")) && ok;
            TfrmEditInstallation editInstallation;
            if (module.tblInstallations->isActive() && !module.tblInstallations->isEmpty())
                guarded([&] {
                    editInstallation.loadInstallation(module.tblInstallations->value(QStringLiteral("ID")).toInt());
                });
            ok = save(&editInstallation, outDir, QStringLiteral("QN_Dlg_EditInstallation")) && ok;
            editInstallation.tblInstallations->cancel();
        }
        // The find window, as "Find" on the Machines page shows it, with a text typed.
        {
            // The find window is created with the main window as parent, so the main window owns
            // it and it is deleted along with it.
            auto* search = new TfrmSearch(&module, &window);
            window.setFindWindow(search);
            window.dxSideBar1ItemClick(window.findChild<QListWidget*>(QStringLiteral("dxSideBar1"))->item(0));
            window.showFindWindow();
            // A search text is typed into the search box so the shot shows a filled-in search.
            search->findChild<QLineEdit*>(QStringLiteral("ebSearch"))->setText(QStringLiteral("ACC-"));
            ok = save(search, outDir, QStringLiteral("TfrmSearch")) && ok;
        }
        // The detail reports: the first pages as printed, at 100 dots per inch, and the preview
        // window, on the machine with the most parts, the first part, the product with the most
        // media and the first vendor; then the report program at its first and smallest sizes.
        {
            // Each report is named by the base of its file names and by a query that returns its
            // one key.
            const struct {
                ReportKind kind;
                const char* name;
                const char* keyQuery;
            } reports[] = {
                {ReportKind::Machine, "QN_Rep_ComputerDetails",
                    "SELECT ComputerID FROM Components WHERE ComputerID >= 0 GROUP BY ComputerID "
                    "ORDER BY COUNT(*) DESC, ComputerID LIMIT 1"},
                {ReportKind::Part, "QN_Rep_PartDetails", "SELECT ID FROM Components ORDER BY ID LIMIT 1"},
                {ReportKind::Product, "QN_Rep_ProductDetails",
                    "SELECT ProductID FROM SoftwareMedia GROUP BY ProductID ORDER BY COUNT(*) DESC, ProductID LIMIT 1"},
                {ReportKind::Vendor, "QN_Rep_VendorDetails", "SELECT ID FROM Vendors ORDER BY ID LIMIT 1"},
            };
            for (const auto& entry : reports)
                guarded([&] {
                    const Connection& connection = Connection::shared(InventoryDirectory());
                    const QVariantList keys = connection.column(QString::fromLatin1(entry.keyQuery));
                    const DetailReport report =
                        loadDetailReport(connection, entry.kind, keys.isEmpty() ? 0 : keys.first().toInt());
                    const QString name = QString::fromLatin1(entry.name);
                    // The page size in millimetres is turned into pixels at 100 dots per inch: a
                    // width of 210 mm, for example, gives qRound(210 / 25.4 * 100) = qRound(826.8)
                    // = 827 pixels.
                    QImage sheet(QSize(qRound(reportpage::kWidth / 25.4 * 100), qRound(reportpage::kHeight / 25.4 * 100)),
                        QImage::Format_RGB32);
                    // 3937 dots per metre is 100 dots per inch (100 / 0.0254 = 3937.0), so the
                    // image reports the same resolution as its pixel size when the layout measures
                    // text on it.
                    sheet.setDotsPerMeterX(3937);
                    sheet.setDotsPerMeterY(3937);
                    // The report is laid out once on the sheet; at most the first three pages are
                    // then painted and saved.
                    const QList<ReportPage> pages = layoutReports({report}, sheet, QDateTime::currentDateTime());
                    for (int i = 0; i < pages.size() && i < 3; ++i) {
                        // The one image is reused for every page, so it is cleared to white before
                        // each page is painted.
                        sheet.fill(Qt::white);
                        QPainter painter(&sheet);
                        painter.setRenderHint(QPainter::Antialiasing);
                        paintReportPage(painter, pages[i], sheet);
                        // The painter is ended before the image is saved, so everything painted is
                        // in the file.
                        painter.end();
                        const QString file = QDir(outDir).filePath(QStringLiteral("%1-page%2.png").arg(name).arg(i + 1));
                        const bool saved = sheet.save(file);
                        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
                        ok = saved && ok;
                    }
                    // The preview dialog paints through a full-page, high-resolution printer set
                    // up by prepareReportDevice.
                    QPrinter printer(QPrinter::HighResolution);
                    printer.setFullPage(true);
                    prepareReportDevice(printer);
                    QPrintPreviewDialog preview(&printer);
                    preview.setWindowTitle(report.title);
                    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                        [&report](QPrinter* target) { paintReports(*target, {report}, QDateTime::currentDateTime()); });
                    preview.resize(900, 1000);
                    ok = save(&preview, outDir, name + QStringLiteral("-preview")) && ok;
                });
            // The report program's own window, at its first size and then at its minimum size.
            TfrmReportry reportry;
            guarded([&] { reportry.FormCreate(); });
            ok = save(&reportry, outDir, QStringLiteral("Reportry")) && ok;
            reportry.resize(reportry.minimumSize());
            ok = save(&reportry, outDir, QStringLiteral("Reportry-smallest")) && ok;
        }
    }

    // The export window over the inventory in DATA_DIR: while it runs (when the inventory is
    // large enough to catch it half-way) and as it stands when the export has ended.
    {
        // The workbook is written into a temporary folder that is removed when this block ends.
        QTemporaryDir exportDir;
        TfrmExport exporting;
        exporting.show();
        exporting.startExport(args[2], exportDir.filePath(QStringLiteral("inventory.xlsx")));
        const auto* log = exporting.findChild<QPlainTextEdit*>(QStringLiteral("memStatus"));
        bool during = false;
        QElapsedTimer waited;
        waited.start();
        // Events are processed, waiting up to 50 ms at a time, until the export window is no
        // longer visible or 600000 ms (ten minutes) have passed.
        while (exporting.isVisible() && waited.elapsed() < 600000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // The "during" shot is taken at most once: while the export is still running and after
            // its status box holds at least four lines. A small inventory can finish before that,
            // and then no such file is written.
            if (!during && exporting.isRunning() && log && log->blockCount() >= 4) {
                during = true;
                const QString file = QDir(outDir).filePath(QStringLiteral("TfrmExport-during.png"));
                // Unlike the other shots, this one does not change ok, so a failed grab here does
                // not change the exit code.
                std::printf("%s %s\n", exporting.grab().save(file) ? "wrote" : "FAILED", qPrintable(file));
            }
        }
        ok = save(&exporting, outDir, QStringLiteral("TfrmExport")) && ok;
        // Templates: the two selection dialogs (each on its third tab too) and the template
        // desk (the Templater program) with its dialogs.
        {
            TfrmComponentTemplateSelection partTemplates;
            ok = save(&partTemplates, outDir, QStringLiteral("QN_dlg_SelectComponentTemplate")) && ok;
            TfrmComputerTemplateSelect machineTemplates;
            ok = save(&machineTemplates, outDir, QStringLiteral("QN_dlg_SelectComputerTemplate")) && ok;
            // The machine template selection is saved again on its second and third preview tabs,
            // at indexes 1 and 2, named Components and Software.
            for (const auto& [tab, name] : {std::pair{1, "Components"}, std::pair{2, "Software"}}) {
                machineTemplates.findChild<QTabWidget*>(QStringLiteral("pgPreview"))->setCurrentIndex(tab);
                const QString file = QStringLiteral("QN_dlg_SelectComputerTemplate-") + QLatin1String(name);
                ok = save(&machineTemplates, outDir, file) && ok;
            }
            TfrmTemplater templater;
            guarded([&] { templater.FormCreate(); });
            ok = save(&templater, outDir, QStringLiteral("Templater")) && ok;
            templater.findChild<QTabWidget*>(QStringLiteral("pgMachineContents"))->setCurrentIndex(1);
            ok = save(&templater, outDir, QStringLiteral("Templater-software")) && ok;
            templater.findChild<QTabWidget*>(QStringLiteral("pgTemplates"))->setCurrentIndex(1);
            ok = save(&templater, outDir, QStringLiteral("Templater-parts")) && ok;
            // The smallest templater shot uses minimumSizeHint, not minimumSize as the other
            // windows do.
            templater.resize(templater.minimumSizeHint());
            ok = save(&templater, outDir, QStringLiteral("Templater-smallest")) && ok;
            TfrmMachineTemplate machineTemplate;
            guarded([&] {
                // The template dialogs load the first templates from the templater's own tables.
                if (templater.tblDefComputers->isActive() && !templater.tblDefComputers->isEmpty())
                    machineTemplate.loadTemplate(templater.tblDefComputers->value(QStringLiteral("ID")).toInt());
            });
            ok = save(&machineTemplate, outDir, QStringLiteral("QN_dlg_MachineTemplate")) && ok;
            machineTemplate.tblTemplates->cancel();
            TfrmPartTemplate partTemplate;
            guarded([&] {
                if (templater.tblDefSpare->isActive() && !templater.tblDefSpare->isEmpty())
                    partTemplate.loadTemplate(templater.tblDefSpare->value(QStringLiteral("ID")).toInt());
            });
            ok = save(&partTemplate, outDir, QStringLiteral("QN_dlg_PartTemplate")) && ok;
            partTemplate.tblTemplates->cancel();
        }
    }

    // Opens the help; every top-level window that now holds a text browser is saved as "help", and
    // when there is more than one, each writes over the same file.
    ShowHelpContext(130);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->findChild<QTextBrowser*>())
            ok = save(top, outDir, QStringLiteral("help")) && ok;
    // Ends with 1 when any shot that counts toward ok failed to save, otherwise 0.
    return ok ? 0 : 1;
}
