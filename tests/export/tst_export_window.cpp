/*
 * Tests the export of the inventory to a spreadsheet workbook, both through the main window's
 * export command and through the export window on its own. Each test gets a fresh inventory, an
 * empty temporary folder and a seam recorder from init; the recorder captures the notices, errors,
 * opened URLs and help contexts that the code under test produces, and it can script the reply to
 * the next notice. ModalScript stands in for the user at each file dialog. The written workbook is
 * checked by running a Python script through sheetNames, and the window's progress is checked
 * through the lines of its status log.
 */
#include "Controls.h"
#include "ModalDialogs.h"
#include "data/Database.h"
#include "TestInventory.h"
#include "app/Seams.h"
#include "data/TmodMain.h"
#include "ui/export/TfrmExport.h"
#include "ui/main/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The worksheet names of a workbook, as openpyxl reads them.
QStringList sheetNames(const QString& file)
{
    // Runs the interpreter at PYTHON_PATH on the READ_WORKBOOK script with the workbook path,
    // waiting at most 120000 ms (two minutes) for it to finish.
    QProcess python;
    python.start(QStringLiteral(PYTHON_PATH), {QStringLiteral(READ_WORKBOOK), file});
    python.waitForFinished(120000);
    // If the script fails, times out or prints no JSON, fromJson gives a null document with no
    // "sheets" entry, so the list comes back empty and the caller's comparison fails.
    QStringList names;
    for (const QJsonValue& name :
        QJsonDocument::fromJson(python.readAllStandardOutput()).object()[QStringLiteral("sheets")].toArray())
        names << name.toString();
    return names;
}

// The log of a full export, in order: one line for creating the workbook, then one line per
// worksheet, in the same order as the sheets the export test expects. An export that fails early
// logs only the first line.
const QStringList kLog = {QStringLiteral("Creating Excel Workbook"), QStringLiteral("Adding Computers to worksheet"),
    QStringLiteral("Adding Installed Software to worksheet"), QStringLiteral("Adding Hardware Components to worksheet"),
    QStringLiteral("Adding Vendors to worksheet"), QStringLiteral("Adding Software Products to worksheet"),
    QStringLiteral("Adding Software Media to worksheet"), QStringLiteral("Adding Service Logs to worksheet")};

} // namespace

// Each slot gets new fixtures from init and releases them in cleanup, so no test sees another
// test's rows, files or recorded notices.
class TstExportWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Holds what the code under test would otherwise show or start: notices, errors, opened URLs
    // and help contexts. answerNextNotice queues the reply that the next notice receives.
    std::unique_ptr<seams::ScopedRecorder> seam;
    std::unique_ptr<TempDir> folder;

    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    QString target() const { return folder->filePath(QStringLiteral("book.xlsx")); }
    // Hidden files are listed too, so a leftover hidden temporary file would also make the folder
    // comparisons fail.
    QStringList folderFiles() const { return QDir(folder->path()).entryList(QDir::Files | QDir::Hidden); }
    static QStringList logLines(const TfrmExport& window)
    {
        // SkipEmptyParts drops blank lines, so a trailing newline adds no empty entry to the
        // comparison with kLog.
        return control<QPlainTextEdit>(&window, "memStatus")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void init()
    {
        // The rows below are 1 vendor, 2 computers (the second with no vendor) and 1 software
        // product: these are the 4 records the window test expects to be counted.
        inventory = std::make_unique<TestInventory>();
        folder = std::make_unique<TempDir>();
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems')");
        sql("INSERT INTO Computers (ID, Name, VendorID) VALUES (1, 'alpha', 1), (2, 'bravo', NULL)");
        sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office')");
        // The recorder is created last, after the rows are inserted, and cleanup releases the
        // fixtures in the reverse order of their creation.
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    void cleanup()
    {
        seam.reset();
        folder.reset();
        inventory.reset();
    }

    void exportCommandAsksFirstAndStopsOnCancel()
    {
        // modMainCreate runs before the main window is built on the module.
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.closeDraw = [] { return 1; };
        ModalScript<QFileDialog> files({[](QFileDialog* dialog) { dialog->reject(); }});
        QAction* exportCommand = control<QAction>(&window, "actExport");
        QVERIFY(exportCommand->isEnabled());
        (*seam).answerNextNotice(2);
        exportCommand->trigger();
        QCOMPARE((*seam)->notices.size(), 1);
        const QString notice = (*seam)->notices.first();
        // The notice must describe the format generally as a spreadsheet workbook and not as the
        // older format. It must end with the OK prompt, after line breaks written as "\n\r" pairs.
        QVERIFY(notice.startsWith(QStringLiteral("The export function in Network Quarrin Vozi ")));
        QVERIFY(notice.contains(QStringLiteral("spreadsheet workbook")));
        QVERIFY(!notice.contains(QStringLiteral("Excel 97")));
        QVERIFY(notice.endsWith(QStringLiteral(".\n\r\n\rClick OK if you wish to continue.")));
        // Declining stops the export before any file dialog opens.
        QCOMPARE(files.opened(), 0);

        // Agreeing asks for the file; cancelling that writes nothing.
        (*seam).answerNextNotice(1);
        // Calls ExportToExcel directly instead of triggering the action again. With reply 1
        // queued, the file dialog opens, and its script rejects it.
        window.ExportToExcel();
        QCOMPARE(files.opened(), 1);
        // A rejected file dialog leaves the folder empty and opens nothing.
        QVERIFY(folderFiles().isEmpty());
        QVERIFY((*seam)->openedUrls.isEmpty());
    }

    void exportWritesTheChosenFileAndOpensIt()
    {
        const QString file = target();
        // Script for the single dialog the export opens: it must be a save dialog, it gets the
        // target path and it is then accepted.
        ModalScript<QFileDialog> files({[file](QFileDialog* dialog) {
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept(); // as the Save button does
        }});
        // Runs the whole flow with a null argument: ask for the file, write it, then open it.
        ExportInventory(nullptr);
        QCOMPARE(files.opened(), 1);
        QCOMPARE((*seam)->errors, QStringList());
        // On success, the written workbook is opened exactly once, through its file URL.
        QCOMPARE((*seam)->openedUrls, QStringList{QUrl::fromLocalFile(file).toString()});
        // Only the workbook remains in the folder, with no temporary file beside it.
        QCOMPARE(folderFiles(), QStringList{QStringLiteral("book.xlsx")});
        // The workbook is read back through the script: seven sheets, in the same order as the
        // lines of kLog after the first.
        QCOMPARE(sheetNames(file),
            (QStringList{QStringLiteral("Computers"), QStringLiteral("Installed Software"),
                QStringLiteral("Hardware Components"), QStringLiteral("Vendors"), QStringLiteral("Software Products"),
                QStringLiteral("Software Media"), QStringLiteral("Service Logs")}));
    }

    void unreadableTableIsReportedAfterTheWindowCloses()
    {
        // Dropping the Vendors table leaves the export with one table it cannot read.
        sql("DROP TABLE Vendors");
        const QString file = target();
        ModalScript<QFileDialog> files({[file](QFileDialog* dialog) {
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept(); // as the Save button does
        }});
        ExportInventory(nullptr);
        // The failure gives one error that names the vendors, but the workbook is still opened
        // once, so the export keeps going past the unreadable table.
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY((*seam)->errors.first().startsWith(QStringLiteral("The Vendors could not be read")));
        QCOMPARE((*seam)->openedUrls.size(), 1);
    }

    void textTooLongForACellIsCutAndSaid()
    {
        // Writes through a bound value. 33000 characters exceed the 32,767 a cell holds, so 233
        // characters are cut from computer 2's Notes.
        inventory->other().run(QStringLiteral("UPDATE Computers SET Notes = ? WHERE ID = 2"),
            QVariantList{QString(33000, QLatin1Char('n'))});
        const QString file = target();
        ModalScript<QFileDialog> files({[file](QFileDialog* dialog) {
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept(); // as the Save button does
        }});
        ExportInventory(nullptr);
        QCOMPARE((*seam)->errors, QStringList());
        // The cut is reported as a notice, not as an error, and it gives the count: 1 here,
        // because only one text was too long.
        QCOMPARE((*seam)->notices,
            QStringList{QStringLiteral("1 of the exported texts were longer than a spreadsheet cell holds; each was "
                                       "cut to its first 32,767 characters in the workbook.")});
        QCOMPARE((*seam)->openedUrls.size(), 1);
    }

    void windowLogsEachStepAndShowsTheRecordsDone()
    {
        TfrmExport window;
        // The title, the fixed size and the absence of a close button are checked on construction,
        // before any export runs.
        QCOMPARE(window.windowTitle(), QStringLiteral("Exporting data to excel"));
        QCOMPARE(window.size(), QSize(392, 372));
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        // runExport returns only once the export has ended, and gives true on success.
        QVERIFY(window.runExport(inventory->path(), target()));
        QCOMPARE(logLines(window), kLog);
        // The bar is expected at 1000 and the label at "4 of 4 records": the 2 computers, 1 vendor
        // and 1 software product from init, with the other tables empty.
        QCOMPARE(control<QProgressBar>(&window, "prgExport")->value(), 1000);
        QCOMPARE(control<QLabel>(&window, "labProgress")->text(), QStringLiteral("4 of 4 records"));
        QVERIFY(window.errorMessage().isEmpty());
        QVERIFY(QFile::exists(target()));
    }

    void failedExportGivesItsMessage()
    {
        TfrmExport window;
        // The subfolder "missing" does not exist, so runExport returns false with a message, and
        // the failure does not count as a cancel.
        QVERIFY(!window.runExport(inventory->path(), folder->filePath(QStringLiteral("missing/book.xlsx"))));
        QVERIFY(window.errorMessage().contains(QStringLiteral("cannot be written in the folder")));
        QVERIFY(!window.wasCancelled());
        // Only the first log line appears, because the failure comes before any worksheet is
        // added.
        QCOMPARE(logLines(window), QStringList{kLog.first()});
        QVERIFY(folderFiles().isEmpty());
    }

    // Runs the cancel test twice: once clicking Cancel and once pressing Escape.
    void cancelStopsTheExportAndKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }

    void cancelStopsTheExportAndKeepsTheOldFile()
    {
        // The insert below adds computers with IDs 10 to 60000, which is 59991 rows; the IDs start
        // above the two computers from init, so they do not clash.
        QFETCH(bool, escape);
        // Enough records that the export is still running when it is cancelled.
        sql("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
            "INSERT INTO Computers (ID, Name, Notes) SELECT i, 'PC-' || i, printf('%.200c', 'x') FROM n");
        {
            // A file already at the target, holding "old", must come through the cancelled export
            // unchanged.
            QFile old(target());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        TfrmExport window;
        window.show();
        // Unlike runExport, startExport returns while the export is still running, so the cancel
        // arrives in the middle of the export.
        window.startExport(inventory->path(), target());
        QVERIFY(window.isRunning());
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            control<QPushButton>(&window, "btnCancel")->click();
        // The cancel is recorded and the Cancel button is disabled at once, before the window
        // hides.
        QVERIFY(window.wasCancelled());
        QVERIFY(!control<QPushButton>(&window, "btnCancel")->isEnabled());
        // The window hides itself once the export has stopped; the test waits up to 60 seconds for
        // this.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 60000);
        // A cancel gives no error message, only the "Cancelling the export" line in the log.
        QVERIFY(window.errorMessage().isEmpty());
        QVERIFY(logLines(window).contains(QStringLiteral("Cancelling the export")));
        // The folder still holds only book.xlsx with "old" in it: the partial export neither
        // replaced the file nor left anything beside it.
        QCOMPARE(folderFiles(), QStringList{QStringLiteral("book.xlsx")});
        QFile old(target());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void helpShowsTheExportTopic()
    {
        TfrmExport window;
        control<QPushButton>(&window, "btnHelp")->click();
        // Help is expected to be recorded with context 100.
        QCOMPARE((*seam)->helpContexts, QList<int>{100});
    }
};

int main(int argc, char** argv)
{
    // Installed before the QApplication is constructed.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstExportWindow tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_export_window.moc"
