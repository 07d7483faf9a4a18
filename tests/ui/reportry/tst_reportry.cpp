/*
 * Tests the report window over a test inventory: which records each kind of filter lists, which
 * records stay chosen, and where previews, prints and PDFs go. setFilter sets the kind, text,
 * vendor and location controls and calls applyFilter, and listedNames reads the first column of
 * records() so the list can be compared by name. init fills vendors, machines, parts, products and
 * one medium, then creates the window and calls FormCreate after the seam recorder exists, so
 * errors, notices, print jobs and help contexts are all recorded. Tests choose rows in grdRecords,
 * click preview, print or save, and check the recorded jobs, the written PDF or the notices. The
 * last test starts the program as a separate process and checks its exit code and messages.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "ToolRun.h"
#include "app/Help.h"
#include "app/Seams.h"
#include "data/Database.h"
#include "reports/ReportOutput.h"
#include "ui/reportry/TfrmReportry.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The report program's window: which records it lists, which it reports on, and where the
// reports go.
class TstReportry : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    std::unique_ptr<seams::ScopedRecorder> seam;
    std::unique_ptr<TfrmReportry> window;

    void sql(const QString& statement) { inventory->sql(statement); }

    // Walks records() row by row and takes column 0, so the order is the list's own.
    QStringList listedNames() const
    {
        QStringList names;
        const ReportryRecords* records = window->records();
        for (int row = 0; row < records->rowCount(); ++row)
            names << records->index(row, 0).data().toString();
        return names;
    }

    // The data rows use kind 0 for machines, 1 for parts, 2 for products and 3 for vendors; an
    // empty vendor or location selects entry 0, and the tests expect that entry to filter nothing.
    void setFilter(int kind, const QString& text, const QString& vendor, const QString& location)
    {
        control<QComboBox>(window, "cboKind")->setCurrentIndex(kind);
        control<QLineEdit>(window, "ebFind")->setText(text);
        auto* vendors = control<QComboBox>(window, "cboVendor");
        vendors->setCurrentIndex(vendor.isEmpty() ? 0 : vendors->findText(vendor));
        auto* locations = control<QComboBox>(window, "cboLocation");
        locations->setCurrentIndex(location.isEmpty() ? 0 : locations->findText(location));
        // applyFilter is called directly, so the list is rebuilt once with all four values set.
        window->applyFilter();
    }

    // Selects the given row indexes of the list as it currently stands.
    void choose(std::initializer_list<int> rows) { selectRows(control<QTableView>(window, "grdRecords"), rows); }

private Q_SLOTS:
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        // The contacts "Joe 50%" and "500 Main St" make a search for "50%" match only Beacon IT if
        // the percent sign is taken literally rather than as a wildcard.
        sql("INSERT INTO Vendors (ID, Organisation, Contact) VALUES (1, 'Harbour Systems', 'Mina'), "
            "(2, 'Beacon IT', 'Joe 50%'), (3, 'Quiet Vendor', '500 Main St')");
        // "CAD_station" and "CAD station 500" separate a literal underscore from a one-character
        // wildcard; the mixed-case names check that sorting ignores case, and spare-pc has no
        // description, location or vendor.
        sql("INSERT INTO Computers (ID, Name, Description, Location, VendorID) VALUES "
            "(1, 'acc-lt-01', 'Accounts laptop', 'Head Office', 1), (2, 'ENG-WS-02', 'CAD_station', 'Plant', 2), "
            "(3, 'eng-ws-03', 'CAD station 500', 'Plant', 1), (4, 'spare-pc', NULL, NULL, NULL)");
        // Spare fan belongs to no machine (ComputerID -1) but must still be listed with the parts;
        // Graphics card sits on machine 3, at Plant.
        sql("INSERT INTO Components (ID, ComputerID, Description, VendorID) VALUES (1, 1, 'Disk', 2), "
            "(2, 3, 'Graphics card', 1), (3, -1, 'Spare fan', 1)");
        sql("INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName) VALUES (1, 'Northwind', 'Ledger'), "
            "(2, 'Acme', 'Drawing Board')");
        // Only product 2 has a medium, bought from vendor 2.
        sql("INSERT INTO SoftwareMedia (MediaID, ProductID, VendorID, Media, Licenses) VALUES (1, 2, 2, 'DVD', 3)");
        seam = std::make_unique<seams::ScopedRecorder>();
        window = std::make_unique<TfrmReportry>();
        window->FormCreate();
    }

    void cleanup()
    {
        window.reset();
        seam.reset();
        // The shared connection is closed before the inventory it opened goes away.
        Connection::closeShared();
        inventory.reset();
    }

    void listsWhatTheFilterLetsThrough_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("listed");
        // Names are sorted ignoring case, so "ENG-WS-02" falls between "acc-lt-01" and
        // "eng-ws-03".
        QTest::newRow("every machine, by name in any case")
            << 0 << "" << "" << "" << QStringList{"acc-lt-01", "ENG-WS-02", "eng-ws-03", "spare-pc"};
        QTest::newRow("text in any case") << 0 << "eng" << "" << "" << QStringList{"ENG-WS-02", "eng-ws-03"};
        QTest::newRow("text in the description") << 0 << "laptop" << "" << "" << QStringList{"acc-lt-01"};
        QTest::newRow("an underscore is only an underscore") << 0 << "CAD_" << "" << "" << QStringList{"ENG-WS-02"};
        QTest::newRow("a percent sign is only a percent sign") << 3 << "50%" << "" << "" << QStringList{"Beacon IT"};
        // Text containing quotes must list nothing and record no error.
        QTest::newRow("a quote finds nothing and breaks nothing") << 0 << "' OR '1'='1" << "" << "" << QStringList{};
        QTest::newRow("vendor") << 0 << "" << "Harbour Systems" << "" << QStringList{"acc-lt-01", "eng-ws-03"};
        QTest::newRow("location") << 0 << "" << "" << "Plant" << QStringList{"ENG-WS-02", "eng-ws-03"};
        QTest::newRow("all three") << 0 << "WS" << "Harbour Systems" << "Plant" << QStringList{"eng-ws-03"};
        QTest::newRow("parts, spare and fitted")
            << 1 << "" << "" << "" << QStringList{"Disk", "Graphics card", "Spare fan"};
        QTest::newRow("parts by their machine's location") << 1 << "" << "" << "Plant" << QStringList{"Graphics card"};
        QTest::newRow("parts by the name of their machine") << 1 << "acc-lt" << "" << "" << QStringList{"Disk"};
        QTest::newRow("parts by vendor") << 1 << "" << "Harbour Systems" << ""
                                         << QStringList{"Graphics card", "Spare fan"};
        QTest::newRow("products with a medium from the vendor")
            << 2 << "" << "Beacon IT" << "" << QStringList{"Drawing Board"};
        // The location combo is disabled for products and vendors, so a location picked there has
        // no effect.
        QTest::newRow("products ignore the location")
            << 2 << "" << "" << "Plant" << QStringList{"Drawing Board", "Ledger"};
        QTest::newRow("vendors by text") << 3 << "vendor" << "" << "" << QStringList{"Quiet Vendor"};
    }

    void listsWhatTheFilterLetsThrough()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, vendor);
        QFETCH(QString, location);
        QFETCH(QStringList, listed);
        setFilter(kind, text, vendor, location);
        QCOMPARE(listedNames(), listed);
        // The location control is enabled only for machines and parts.
        QCOMPARE(control<QComboBox>(window, "cboLocation")->isEnabled(), kind <= 1);
        QVERIFY(seams::recorder().errors.isEmpty());
    }

    void chosenRecordsStayChosenWhileListed()
    {
        // Rows 1 and 2 of the sorted list are machines 2 and 3.
        choose({1, 2}); // ENG-WS-02, eng-ws-03
        QCOMPARE(window->chosenKeys(), (QList<int>{2, 3}));
        QCOMPARE(control<QLabel>(window, "labCount")->text(), QStringLiteral("4 machines listed, 2 chosen"));
        setFilter(0, "", "Harbour Systems", "");
        // Machine 2 is filtered out and dropped from the choice; clearing the filter afterwards
        // does not bring it back.
        QCOMPARE(window->chosenKeys(), QList<int>{3});
        setFilter(0, "", "", "");
        QCOMPARE(window->chosenKeys(), QList<int>{3});
        // Another kind starts afresh, with its first record chosen.
        setFilter(3, "", "", "");
        QCOMPARE(window->chosenKeys(), QList<int>{2}); // Beacon IT
        setFilter(3, "nobody", "", "");
        QVERIFY(window->chosenKeys().isEmpty());
        // With nothing listed, Preview and Select All are disabled.
        QVERIFY(!control<QPushButton>(window, "btnPreview")->isEnabled());
        QVERIFY(!control<QPushButton>(window, "btnSelectAll")->isEnabled());
    }

    void previewAndPrintTheChosenRecords()
    {
        // Rows 0 and 2 are machines 1 and 3, one page each.
        choose({0, 2});
        control<QPushButton>(window, "btnPreview")->click();
        control<QPushButton>(window, "btnPrint")->click();
        QCOMPARE(seams::recorder().printJobs,
            (QStringList{"Screen: Machine Details #1, Machine Details #3, 2 pages",
                "Printer: Machine Details #1, Machine Details #3, 2 pages"}));
        setFilter(1, "", "", "");
        control<QPushButton>(window, "btnSelectAll")->click();
        control<QPushButton>(window, "btnPrint")->click();
        // Select All on the parts list takes all three, spare fan included.
        QCOMPARE(seams::recorder().printJobs.last(), QStringLiteral("Printer: Part Details #1, Part Details #2, Part Details #3, 3 pages"));

        // Nothing chosen: a notice, no report.
        control<QTableView>(window, "grdRecords")->clearSelection();
        window->btnPreviewClick();
        QCOMPARE(seams::recorder().notices, QStringList{"Choose one or more records in the list first."});
        // Still three jobs: the two earlier prints and the parts print.
        QCOMPARE(seams::recorder().printJobs.size(), 3);
    }

    void f5ReadsTheListAgain()
    {
        // Inserted after the window loaded its list, so new-one shows only once the list is read
        // again.
        sql("INSERT INTO Computers (ID, Name) VALUES (9, 'new-one')");
        QVERIFY(!listedNames().contains(QStringLiteral("new-one")));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // F5 is sent to the grid, so it must work with the focus in the list.
        QTest::keyClick(control<QTableView>(window, "grdRecords"), Qt::Key_F5);
        QCOMPARE(listedNames(), (QStringList{"acc-lt-01", "ENG-WS-02", "eng-ws-03", "new-one", "spare-pc"}));
    }

    // Machine 1 is deleted after being chosen; the preview is still made with its one page and no
    // error is recorded.
    void aRecordDeletedMeanwhileSaysSo()
    {
        choose({0});
        sql("DELETE FROM Computers WHERE ID = 1");
        window->btnPreviewClick();
        QCOMPARE(seams::recorder().printJobs, QStringList{"Screen: Machine Details #1, 1 page"});
        QVERIFY(seams::recorder().errors.isEmpty());
    }

    void manyRecordsAreOnlyReportedWhenTheUserAgrees()
    {
        // The bulk rows go through the inventory's other connection in one transaction; with the
        // three vendors from init they make the 203 named in the notice.
        inventory->other().exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < TfrmReportry::kManyRecords; ++i)
            inventory->other().run(QStringLiteral("INSERT INTO Vendors (Organisation) VALUES (?)"),
                {QStringLiteral("Bulk %1").arg(i)});
        inventory->other().exec(QStringLiteral("COMMIT"));
        setFilter(3, "", "", "");
        control<QPushButton>(window, "btnSelectAll")->click();
        // Only the next notice gets answer 2, which declines, so this first print produces no job.
        seam->answerNextNotice(2);
        window->btnPrintClick();
        QCOMPARE(seams::recorder().notices.size(), 1);
        QVERIFY2(seams::recorder().notices.first().startsWith(QStringLiteral("You chose 203 vendors.")), qPrintable(seams::recorder().notices.first()));
        QVERIFY(seams::recorder().printJobs.isEmpty());
        window->btnPrintClick(); // OK this time
        QCOMPARE(seams::recorder().printJobs.size(), 1);
        QVERIFY(seams::recorder().printJobs.first().endsWith(QStringLiteral(", 203 pages")));
    }

    void savesTheChosenReportsAsOnePdf()
    {
        QTemporaryDir folder;
        QStringList suggested;
        // The answer has no extension, so the saved file must gain ".pdf".
        QString answer = folder.filePath(QStringLiteral("machines"));
        QString firstFolder;
        // Replaces the file dialog: it records each suggested name and the folder of the first,
        // and returns answer; an empty answer stands for a cancelled dialog.
        window->chooseFile = [&](const QString& name) {
            if (suggested.isEmpty())
                firstFolder = QFileInfo(name).absolutePath();
            suggested << QFileInfo(name).fileName();
            return answer;
        };
        choose({0});
        window->btnSavePdfClick();
        // The first suggestion is in a folder that exists (Documents, else home), so the
        // file dialog never falls back to the program's own folder.
        QVERIFY2(QFileInfo(firstFolder).isDir(), qPrintable(firstFolder));
        choose({0, 1, 3});
        window->btnSavePdfClick();
        // A single record suggests a name built from the machine's name; several suggest
        // "Reports.pdf".
        QCOMPARE(suggested, (QStringList{"Machine Details acc-lt-01.pdf", "Reports.pdf"}));
        const QString file = answer + QStringLiteral(".pdf"); // the extension is added
        QVERIFY(QFile::exists(file));
        QVERIFY2(control<QLabel>(window, "labCount")->text().startsWith(QStringLiteral("Saved 3 reports (3 pages) as")),
            qPrintable(control<QLabel>(window, "labCount")->text()));

        // pdftotext writes the PDF's text to standard output ("-"), which must name the three
        // chosen machines and not eng-ws-03.
        QProcess reader;
        reader.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {file, QStringLiteral("-")});
        QVERIFY(reader.waitForFinished(60000));
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        QCOMPARE(text.count(QStringLiteral("Machine Details")), 3);
        // Rows 0, 1 and 3 are acc-lt-01, ENG-WS-02 and spare-pc.
        for (const char* name : {"acc-lt-01", "ENG-WS-02", "spare-pc"})
            QVERIFY2(text.contains(QLatin1String(name)), name);
        QVERIFY(!text.contains(QStringLiteral("eng-ws-03")));

        // Cancelled: nothing written.
        answer.clear();
        QFile::remove(file);
        window->btnSavePdfClick();
        QVERIFY(!QFile::exists(file));
    }

    void helpTopicsOfTheWindowAndThePreview()
    {
        // Each help context must resolve to an existing topic file under the help source
        // directory.
        setHelpFile(QStringLiteral(HELP_SOURCE_DIR));
        const std::pair<int, const char*> topics[] = {
            {TfrmReportry::kHelpContext, "/reportry.html"}, {kReportHelpContext, "/detail-reports.html"}};
        for (const auto& [context, file] : topics) {
            const QString topic = helpTopicPath(context);
            QVERIFY2(topic.endsWith(QLatin1String(file)) && QFile::exists(topic), qPrintable(topic));
        }
        installHelpKey(); // as the program does at start
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control<QTableView>(window, "grdRecords")->setFocus();
        // Both F1 on the grid and the Help button must record the window's own context.
        QTest::keyClick(control<QTableView>(window, "grdRecords"), Qt::Key_F1);
        control<QPushButton>(window, "btnHelp")->click();
        QCOMPARE(seams::recorder().helpContexts, (QList<int>{TfrmReportry::kHelpContext, TfrmReportry::kHelpContext}));
    }

    void programRefusesWhatItCannotUse_data()
    {
        // Each row gives whether --data points at the inventory or at an empty folder, extra
        // arguments, and the expected exit code and message.
        QTest::addColumn<bool>("inventoryThere");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no inventory") << false << QStringList{} << 1 << "nothing to report on";
        QTest::newRow("an option it does not know")
            << true << QStringList{"--colour"} << 2 << "\"--colour\" is not an option of Reportry.";
    }

    void programRefusesWhatItCannotUse()
    {
        QFETCH(bool, inventoryThere);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TempDir empty;
        QProcess program;
        // Runs the built program with --data set and reads its exit code and standard error once
        // it finishes.
        startCompanion(program, QStringLiteral(REPORTRY_PATH), QStringLiteral("REPORTRY_MESSAGES"),
            QStringList{QStringLiteral("--data"), inventoryThere ? inventory->path() : empty.path()} + arguments);
        QVERIFY(program.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // 1 is expected for no inventory and 2 for an unknown option.
        QCOMPARE(program.exitCode(), exitCode);
        QVERIFY2(errors.contains(message), qPrintable(errors));
    }
};

// main is written out instead of QTEST_MAIN so TestEnvironment::install runs before the
// QApplication is constructed.
int main(int argc, char** argv)
{
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstReportry tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_reportry.moc"
