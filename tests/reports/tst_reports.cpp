/*
 * Qt Test suite for the detail reports. Each test gets a fresh TestInventory filled in init, loads
 * a DetailReport by kind and key, and then either writes it to PDF and reads the text back with
 * the pdftotext tool, or lays it out into ReportPage lists and checks each text rectangle against
 * the reportpage bands. Other tests run the report commands and the main window's print and
 * preview actions with a seams::ScopedRecorder in place, and compare the print job lines it
 * records. cleanup closes the shared connection before dropping the inventory, and every PDF goes
 * into one temporary directory that lives as long as the test object.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "app/Seams.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/TmodMain.h"
#include "reports/QN_Rep_DetailReports.h"
#include "reports/ReportRenderer.h"
#include "ui/main/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QListWidget>
#include <QPdfWriter>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Detail reports as a PDF reader sees them, their layout over several pages, and the
// commands that print and preview them.
class TstReports : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Holds every PDF the tests write; QTemporaryDir removes the directory and its files when the
    // test object is destroyed.
    QTemporaryDir files;

    // Only usable between init and cleanup, while an inventory exists.
    void sql(const QString& statement) { inventory->sql(statement); }

    // The text a PDF reader finds in a file, page breaks as form feeds; fails the test when
    // the reader is missing or refuses the file.
    static QString pdfText(const QString& file)
    {
        // The tool is looked up on the search path on each call. When it is missing, a placeholder
        // string is returned instead of failing here, so the caller's contains checks fail and
        // print that placeholder as the reason.
        const QString reader = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (reader.isEmpty())
            return QStringLiteral("<pdftotext is missing: scripts/setup installs it (poppler-utils)>");
        QProcess process;
        // "-enc UTF-8" makes the output match the fromUtf8 decoding below, and "-" sends the text
        // to standard output instead of a file.
        process.start(reader, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
        // Waits up to sixty seconds; a timeout or a non-zero exit returns the tool's error output
        // inside a placeholder.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString writePdf(const QList<DetailReport>& reports, const QString& name)
    {
        const QString file = files.filePath(name);
        // A fixed timestamp keeps any printed date and time the same on every run.
        writeReportsPdf(reports, file, QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
        return file;
    }

    DetailReport load(ReportKind kind, int key)
    {
        // Uses the shared connection for the inventory directory, which cleanup closes before the
        // inventory is dropped.
        return loadDetailReport(Connection::shared(InventoryDirectory()), kind, key);
    }

    // Layout for a PDF page: the same resolution the saved files use.
    static QList<ReportPage> layout(const QList<DetailReport>& reports)
    {
        // The PDF goes to an in-memory buffer only so the writer has a device to measure against;
        // the pages are returned and the buffer's bytes are thrown away.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        prepareReportDevice(writer);
        // Same fixed timestamp as writePdf, so laid-out pages and saved files agree.
        return layoutReports(reports, writer, QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    }

    static QStringList textsOf(const ReportPage& page)
    {
        QStringList texts;
        for (const ReportPageText& text : page.texts)
            texts << text.text;
        return texts;
    }

    // Adds machine 7 with `parts` components; the notes run to `noteLines` lines.
    void addBigMachine(int parts, int noteLines)
    {
        // The notes are joined with LF into one multi-line Notes value; with zero lines the value
        // is an empty string, not NULL.
        QStringList notes;
        for (int i = 1; i <= noteLines; ++i)
            notes << QStringLiteral("Note line %1").arg(i);
        // Key 7 is not used by any row init inserts.
        inventory->other().run(QStringLiteral("INSERT INTO Computers (ID, Name, Notes) VALUES (7, 'RACK-07', ?)"),
            {notes.join(u'\n')});
        // All part inserts run in one transaction between BEGIN and COMMIT instead of each
        // committing on its own.
        inventory->other().exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= parts; ++i)
            inventory->other().run(
                QStringLiteral("INSERT INTO Components (ComputerID, Description, Make, Model) VALUES (7, ?, ?, ?)"),
                {QStringLiteral("Blade %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Maker %1").arg(i),
                    QStringLiteral("Model X-%1").arg(i)});
        inventory->other().exec(QStringLiteral("COMMIT"));
    }

private Q_SLOTS:
    void init()
    {
        // Stops early if the temporary directory could not be made, since the PDF tests write
        // there.
        QVERIFY(files.isValid());
        // A new inventory for each test, so rows one test adds never reach the next.
        inventory = std::make_unique<TestInventory>();
        // Vendor 2 has only a name, giving a vendor whose other fields are all blank.
        sql("INSERT INTO Vendors (ID, Organisation, Contact, Phone, Fax, \"E-mail\", Notes) VALUES "
            "(1, 'Harbour Systems', 'Mina Okoye', '+44 20 7946 0018', '+44 20 7946 0019', 'sales@harbour.example', "
            "'Pays in 30 days'), (2, 'Beacon & Sons', NULL, NULL, NULL, NULL, NULL)");
        // Machine 2 has only a name, for the report with no parts and no software.
        sql("INSERT INTO Computers (ID, Name, Description, \"Serial Number\", Location, \"Desk/User\", VendorID, Make, "
            "Model, \"Purchase Date\", \"Warranty Details\", \"Next Service\", Notes, Status) VALUES "
            "(1, 'ACC-LT-0001', 'Accounts laptop', 'SN-99812', 'Head Office', 'Desk 4 / R. Patel', 1, 'Lenovo', "
            "'T14 Gen 3', '2024-02-29', '3 years on site', '2026-11-30', 'Keyboard replaced once', 'Needs Checking'), "
            "(2, 'EMPTY-01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        // Part 2 has ComputerID -1, which these tests treat as a spare part in no machine, so
        // machine 1's report must not list it.
        sql("INSERT INTO Components (ID, ComputerID, Description, \"Serial Number\", VendorID, Make, Model, "
            "\"Purchase Date\", \"Warranty Details\", Notes) VALUES "
            "(1, 1, 'Solid state disk', 'SSD-1', 2, 'Samsung', '980 Pro', '2024-03-01', 'Five years', 'Fitted new'), "
            "(2, -1, 'Spare fan', 'FAN-2', 1, 'Noctua', 'NF-A12', NULL, NULL, 'On the shelf in room 2')");
        // Product 2 has no version, platform, notes or media.
        sql("INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName, Version, Platform, Notes) VALUES "
            "(1, 'Northwind Soft', 'Ledger Pro', '2024.1', 'Linux', 'Site licence'), "
            "(2, 'Acme', 'Bare Tool', NULL, NULL, NULL)");
        // Medium 2 has no vendor, serial or notes, while medium 1 has all of them.
        sql("INSERT INTO SoftwareMedia (MediaID, ProductID, VendorID, Media, SerialNo, Licenses, Notes) VALUES "
            "(1, 1, 1, 'DVD', 'LP-0001-XY', 25, 'Kept in the safe'), (2, 1, NULL, 'Download', NULL, 5, NULL)");
        // Puts product 1 on machine 1, so the machine report has exactly one software row.
        sql("INSERT INTO InstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 1, 1)");
    }

    void cleanup()
    {
        // The shared connection is closed first, so nothing is still open on it when the inventory
        // goes away.
        Connection::closeShared();
        inventory.reset();
    }

    void pdfHoldsEveryCaptionAndValue_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // The expected date text comes from reportDateText, the function the report uses, so the
        // test follows its format instead of hard-coding one.
        const QString purchased = reportDateText(QStringLiteral("2024-02-29"));
        QTest::newRow("machine") << int(ReportKind::Machine) << 1
                                 << QStringList{"Machine Details", "Quarrin Vozi", "Name", "ACC-LT-0001", "Description",
                                        "Accounts laptop", "Serial Number", "SN-99812", "Location", "Head Office",
                                        "Desk/User", "Desk 4 / R. Patel", "Make", "Lenovo", "Model", "T14 Gen 3",
                                        "Purchase Date", purchased, "Warranty Details", "3 years on site",
                                        "Next Service", reportDateText(QStringLiteral("2026-11-30")), "Status",
                                        "Needs Checking", "Vendor", "Harbour Systems", "Notes",
                                        "Keyboard replaced once", "Parts", "Solid state disk", "Samsung", "980 Pro",
                                        "Installed Software", "Publisher", "Product", "Version", "Northwind Soft",
                                        "Ledger Pro", "2024.1", "Page 1 of 1"}
                                 << QStringList{"Spare fan"}; // a spare part is in no machine
        // The Purchase Date and Warranty Details captions are expected although part 2 has NULL in
        // both fields.
        QTest::newRow("part") << int(ReportKind::Part) << 2
                              << QStringList{"Part Details", "Description", "Spare fan", "Serial Number", "FAN-2",
                                     "Vendor", "Harbour Systems", "Make", "Noctua", "Model", "NF-A12", "Purchase Date",
                                     "Warranty Details", "Notes", "On the shelf in room 2"}
                              << QStringList{"Solid state disk"};
        QTest::newRow("product") << int(ReportKind::Product) << 1
                                 << QStringList{"Product Details", "Publisher", "Northwind Soft", "Product",
                                        "Ledger Pro", "Version", "2024.1", "Platform", "Linux", "Notes", "Site licence",
                                        "Media", "DVD", "SerialNo", "LP-0001-XY", "Licenses", "25", "Vendor",
                                        "Harbour Systems", "Kept in the safe", "Download"}
                                 << QStringList{"Bare Tool"};
        // Vendor 1's report must not pick up anything from vendor 2.
        QTest::newRow("vendor") << int(ReportKind::Vendor) << 1
                                << QStringList{"Vendor Details", "Organisation", "Harbour Systems", "Contact",
                                       "Mina Okoye", "Phone", "+44 20 7946 0018", "Fax", "+44 20 7946 0019", "E-mail",
                                       "sales@harbour.example", "Notes", "Pays in 30 days"}
                                << QStringList{"Beacon"};
        // Empty lists and blank fields still print the captions.
        QTest::newRow("machine without parts or software")
            << int(ReportKind::Machine) << 2
            << QStringList{"Machine Details", "EMPTY-01", "Parts", "Description", "Installed Software", "Publisher"}
            << QStringList{"Solid state disk", "Ledger Pro"};
        // The Media heading is expected, but no medium's fields, so Licenses must not appear.
        QTest::newRow("product without media") << int(ReportKind::Product) << 2
                                               << QStringList{"Product Details", "Acme", "Bare Tool", "Media"}
                                               << QStringList{"DVD", "Licenses"};
    }

    void pdfHoldsEveryCaptionAndValue()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        const DetailReport report = load(ReportKind(kind), key);
        // found would be false for a key with no row; every key in the data table exists.
        QVERIFY(report.found);
        const QString text = pdfText(writePdf({report}, QStringLiteral("report.pdf")));
        // Each piece is searched for anywhere in the whole text, so order and page do not matter,
        // and a failure prints the full text.
        for (const QString& piece : expected)
            QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" is missing from:\n") + text));
        for (const QString& piece : absent)
            QVERIFY2(!text.contains(piece), qPrintable(piece + QStringLiteral(" should not be in:\n") + text));
    }

    void recordThatIsGoneSaysSo()
    {
        // Key 0 matches no machine, yet a report is still written, with its title and a message
        // naming the key.
        const DetailReport report = load(ReportKind::Machine, 0);
        QVERIFY(!report.found);
        const QString text = pdfText(writePdf({report}, QStringLiteral("missing.pdf")));
        QVERIFY2(text.contains(QStringLiteral("There is no machine with the key 0")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Machine Details")));
    }

    void longMachineRunsOntoSeveralPagesWithNothingCut()
    {
        // 300 parts and 40 note lines are enough to need at least four pages, which the check
        // below requires.
        addBigMachine(300, 40);
        const DetailReport report = load(ReportKind::Machine, 7);
        // The first list of a machine report is its parts list, one row per component.
        QCOMPARE(report.lists.first().rows.size(), 300);

        // Every piece of text lies inside its page's detail band or its title or footer band,
        // and each page repeats the parts list's column headings.
        const QList<ReportPage> pages = layout({report});
        QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
        double lastNote = 0;
        double partsHeading = 0;
        for (int p = 0; p < pages.size(); ++p) {
            // Pages are numbered from 1, and each one carries the total page count.
            QCOMPARE(pages[p].number, p + 1);
            QCOMPARE(pages[p].count, pages.size());
            bool blades = false;
            for (const ReportPageText& text : pages[p].texts) {
                // The 1e-6 tolerance absorbs floating-point rounding in the rectangle edges.
                QVERIFY(text.rect.left() >= reportpage::kMargin - 1e-6);
                QVERIFY(text.rect.right() <= reportpage::kWidth - reportpage::kMargin + 1e-6);
                QVERIFY(text.rect.top() >= reportpage::kMargin - 1e-6);
                QVERIFY(text.rect.bottom() <= reportpage::kHeight - reportpage::kMargin + 1e-6);
                // Nothing of the detail band reaches into the footer band.
                if (text.rect.top() < reportpage::kDetailBottom - 1e-6)
                    QVERIFY2(text.rect.bottom() <= reportpage::kDetailBottom + 1e-6, qPrintable(text.text));
                // Any page that shows a part row must also show the Description column heading.
                blades = blades || text.text.startsWith(QLatin1String("Blade "));
                if (p == 0 && text.text == QLatin1String("Note line 40"))
                    lastNote = text.rect.bottom();
                if (text.text == QLatin1String("Parts"))
                    partsHeading = text.rect.top() + p * reportpage::kHeight;
            }
            if (blades)
                QVERIFY2(textsOf(pages[p]).contains(QStringLiteral("Description")), qPrintable(QString::number(p)));
        }
        // The long notes push the lists down below them.
        QVERIFY(lastNote > 0);
        QVERIFY(partsHeading > lastNote);

        // A PDF reader finds every part and every page.
        const QString text = pdfText(writePdf({report}, QStringLiteral("big.pdf")));
        // pdftotext ends each page with a form feed, so the number of form feeds equals the number
        // of laid-out pages.
        QCOMPARE(text.count(u'\f'), pages.size());
        for (int i = 1; i <= 300; ++i) {
            // Pads i to three digits to match the format addBigMachine uses.
            const QString number = QString::number(i).rightJustified(3, u'0');
            QVERIFY2(text.contains(QStringLiteral("Blade ") + number), qPrintable(number));
            QVERIFY2(text.contains(QStringLiteral("Model X-%1").arg(i)), qPrintable(number));
        }
        // The last page's footer reads "Page N of N", with N the page count.
        QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
    }

    void longValuesWrapAndTheMediumNotesBoxIsElided()
    {
        // Fifty characters of wide letters do not fit in the description column: they wrap.
        const QString longDescription = QStringLiteral("WWWWWWWWW ").repeated(4) + QStringLiteral("WWWWWWWWEE");
        inventory->other().run(QStringLiteral("UPDATE Components SET Description = ? WHERE ID = 1"), {longDescription});
        // 200 words followed by END, far more than the medium's notes box holds.
        inventory->other().run(QStringLiteral("UPDATE SoftwareMedia SET Notes = ? WHERE MediaID = 1"),
            {QString(QStringLiteral("word ").repeated(200) + QStringLiteral("END"))});
        const QList<ReportPage> machine = layout({load(ReportKind::Machine, 1)});
        QCOMPARE(machine.size(), 1);
        QStringList descriptionLines;
        for (const ReportPageText& text : machine.first().texts)
            if (text.text.startsWith(QLatin1String("WWW"))) {
                descriptionLines << text.text;
                // Every wrapped piece must end within 74.613 units of the left margin, the right
                // edge of the description column.
                QVERIFY(text.rect.right() <= reportpage::kMargin + 74.613);
            }
        QVERIFY(descriptionLines.size() > 1);
        // Joining the pieces with single spaces must rebuild the original exactly, so the wrapping
        // splits at spaces and loses no characters.
        QCOMPARE(descriptionLines.join(u' '), longDescription);

        // The notes box of a medium keeps its height: the text is cut with an ellipsis.
        const QList<ReportPage> product = layout({load(ReportKind::Product, 1)});
        const QStringList texts = textsOf(product.first());
        // END is the last word, so its absence shows the tail was cut off.
        QVERIFY(!texts.join(u' ').contains(QStringLiteral("END")));
        QVERIFY(texts.join(u' ').contains(QStringLiteral("word word")));
        bool elided = false;
        for (const QString& text : texts)
            elided = elided || text.endsWith(QChar(0x2026));
        QVERIFY(elided);
    }

    void severalReportsNumberTheirOwnPages()
    {
        // 120 parts make the machine report run past one page, and the vendor report follows it in
        // the same layout.
        addBigMachine(120, 0);
        const QList<DetailReport> reports{load(ReportKind::Machine, 7), load(ReportKind::Vendor, 1)};
        const QList<ReportPage> pages = layout(reports);
        QVERIFY(pages.size() >= 3);
        // report is the index in the list passed in, so 1 is the vendor report, whose page is
        // numbered on its own as 1 of 1.
        QCOMPARE(pages.last().report, 1);
        QCOMPARE(pages.last().number, 1);
        QCOMPARE(pages.last().count, 1);
        // The machine report's count covers only its own pages, one fewer than the total, so the
        // vendor report fits on one page.
        QCOMPARE(pages.first().count, pages.size() - 1);
        QVERIFY(textsOf(pages.last()).contains(QStringLiteral("Vendor Details")));
        // The title appears only on a report's first page.
        QVERIFY(!textsOf(pages[1]).contains(QStringLiteral("Machine Details"))); // the title is on the first page only
    }

    void smallerPaperGetsTheWholeReportMadeSmaller()
    {
        // As when A5 is chosen in the print dialog: every word a PDF reader finds lies on the page.
        const QString file = files.filePath(QStringLiteral("a5.pdf"));
        {
            // Zero margins give the whole A5 sheet to the report; paintReports returns the number
            // of pages painted, one here.
            QPdfWriter writer(file);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QCOMPARE(paintReports(writer, {load(ReportKind::Machine, 1)}, QDateTime::currentDateTime()), 1);
        }
        QProcess reader;
        // With -bbox, pdftotext writes each word and its box as markup, which the expressions
        // below read.
        reader.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-bbox"), file, QStringLiteral("-")});
        QVERIFY(reader.waitForFinished(60000));
        const QString boxes = QString::fromUtf8(reader.readAllStandardOutput());
        const QRegularExpression pageSize(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
        const QRegularExpressionMatch page = pageSize.match(boxes);
        QVERIFY2(page.hasMatch(), qPrintable(boxes.left(400)));
        const double width = page.captured(1).toDouble();
        const double height = page.captured(2).toDouble();
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
        QStringList words;
        for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
            words << m.captured(5);
            // Each word's right and bottom edges must lie within the page size pdftotext reports,
            // so nothing was painted off the smaller sheet.
            QVERIFY2(m.captured(3).toDouble() <= width && m.captured(4).toDouble() <= height, qPrintable(m.captured(5)));
        }
        // Words from the title, a value, a column and the footer show the report was painted on
        // the sheet, not left off.
        for (const char* expected : {"Machine", "ACC-LT-0001", "Model", "980", "Page"})
            QVERIFY2(words.contains(QLatin1String(expected)), expected);
    }

    void savingIntoAFolderThatIsNotThereFailsClearly()
    {
        // The folder does not exist inside the temporary directory.
        const QString file = files.filePath(QStringLiteral("no-such-folder/report.pdf"));
        try {
            // Must throw AppError; returning normally fails the test.
            writeReportsPdf({load(ReportKind::Vendor, 1)}, file);
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("could not be saved")), qPrintable(e.message()));
        }
        // No partial file may be left behind at that path.
        QVERIFY(!QFile::exists(file));
    }

    void runFunctionsChooseTheDevice_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("device");
        // Destination 0 prints, 1 previews, and any other value, such as 7, also previews.
        QTest::newRow("printer") << 0 << "Printer";
        QTest::newRow("screen") << 1 << "Screen";
        QTest::newRow("other value keeps the preview") << 7 << "Screen";
    }

    void runFunctionsChooseTheDevice()
    {
        QFETCH(int, destination);
        QFETCH(QString, device);
        // While in scope, the recorder turns each print job into a line of device, title, key and
        // page count.
        seams::ScopedRecorder seam;
        RunComputerDetailsReport(1, destination);
        RunPartDetailsReport(2, destination);
        RunProductDetailReport(1, destination);
        RunVendorDetailReport(2, destination);
        // Part 2 is the spare part and vendor 2 the one with blank fields; each still fits on one
        // page.
        QCOMPARE(seam->printJobs,
            (QStringList{device + ": Machine Details #1, 1 page", device + ": Part Details #2, 1 page",
                device + ": Product Details #1, 1 page", device + ": Vendor Details #2, 1 page"}));
    }

    void mainWindowPrintsThePageRecord()
    {
        seams::ScopedRecorder seam;
        // The module is created and set up before the window receives it.
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.closeDraw = [] { return 1; };
        window.show();
        // Waits until the window is exposed, so the actions' visibility reflects a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* print = control<QAction>(&window, "dxBarButtonPrint");
        auto* preview = control<QAction>(&window, "dxBarButtonPreview");
        auto* sideBar = control<QListWidget>(&window, "dxSideBar1");

        const struct {
            int page;
            QString report;
        } pages[] = {{0, "Machine Details #1"}, {1, "Part Details #2"}, {2, "Product Details #2"},
            {3, "Vendor Details #2"}};
        // Side bar pages 0 to 3 each map to one report and the key of the record that page shows.
        for (const auto& [page, report] : pages) {
            window.dxSideBar1ItemClick(sideBar->item(page));
            QVERIFY(print->isEnabled() && print->isVisible());
            print->trigger();
            preview->trigger();
            // The last two jobs must be the print and then the preview of the same report, in that
            // order.
            QCOMPARE(seam->printJobs.mid(seam->printJobs.size() - 2),
                (QStringList{"Printer: " + report + ", 1 page", "Screen: " + report + ", 1 page"}));
        }
        // Servicing has no report.
        window.dxSideBar1ItemClick(sideBar->item(4));
        // On the servicing page, both buttons are hidden.
        QVERIFY(!print->isVisible() && !preview->isVisible());

        // With no record on the page the report is run for key 0, and says so.
        window.dxSideBar1ItemClick(sideBar->item(1));
        // Deleting the spare part and reopening qryParts leaves the parts page with no record.
        sql("DELETE FROM Components WHERE ComputerID < 0");
        module.qryParts->close();
        module.qryParts->open();
        print->trigger();
        // The report still runs, for key 0, and raises no error.
        QCOMPARE(seam->printJobs.last(), QStringLiteral("Printer: Part Details #0, 1 page"));
        QVERIFY(seam->errors.isEmpty());

        // The recorder lists the program the action starts, by name.
        control<QAction>(&window, "actReportLoom")->trigger();
        QCOMPARE(seam->startedPrograms, QStringList{"Reportry"});
    }
};

int main(int argc, char** argv)
{
    // The test environment is installed before the QApplication is created.
    TestEnvironment::install();
    // A full QApplication is needed, since the tests show a window and paint on PDF writers.
    QApplication app(argc, argv);
    TstReports tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_reports.moc"
