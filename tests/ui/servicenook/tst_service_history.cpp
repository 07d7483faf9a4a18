/*
 * Tests the service-history window against a small inventory that is built afresh for each test.
 * init fills the tables with six service logs, starts a recorder that captures the errors, notices
 * and help requests the window raises, and creates the window; cleanup releases them in reverse
 * order. Most checks read the window's model through listed(), which returns log references in row
 * order, so each expected list fixes both which logs match and how they sort. Filters are set
 * either on the model directly or through the window's own controls, found by object name, which
 * checks the wiring from controls to filter as well. The last test runs the program as a separate
 * process to see how it exits when the inventory cannot be read.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "ToolRun.h"
#include "app/Help.h"
#include "app/Seams.h"
#include "ui/servicenook/TfrmServiceHistory.h"
#include "widgets/DateBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSplitter>
#include <QTableView>
#include <QtTest>

#include <memory>

using IdList = QList<qint64>;

class TstServiceHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Created after the inventory and before the window, and released after the window, so it is
    // active for the window's whole life.
    std::unique_ptr<seams::ScopedRecorder> seam;
    std::unique_ptr<TfrmServiceHistory> window;

    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }

    // The references of the listed logs, in list order.
    IdList listed() const
    {
        // Reads the model rather than the grid, so the result is what the model holds right after
        // a filter change or refresh.
        IdList ids;
        const ServiceHistoryModel* model = window->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids << model->log(row)->id;
        return ids;
    }

    IdList listedFor(const ServiceLogFilter& filter)
    {
        // Sets the filter on the model itself, bypassing the window's controls and any delay they
        // add, so the list can be read at once.
        window->model()->setFilter(filter);
        return listed();
    }

    // The count label reads, for example, "6 service logs listed", "1 service log listed" or "No
    // service logs listed".
    QString statusText() const { return control<QLabel>(window, "labCount")->text(); }

    // Types a date into a date box and leaves it, as a user would.
    static void typeDate(DateBox* box, const QString& text)
    {
        box->lineEdit()->setText(text);
        // Raising editingFinished by hand stands in for focus leaving the box; the tests read the
        // list right after this call, with no waiting.
        Q_EMIT box->lineEdit()->editingFinished();
    }

private Q_SLOTS:
    void init()
    {
        // Logs 2 and 3 share 2024-05-10, logs 4 and 6 have no service date, and only 2 and 5 are
        // completed. Vendor 2's name holds a per cent sign, the technicians j_morgan and jXmorgan
        // differ only where an underscore stands, and log 4's details hold quotes and comment
        // marks: together they show whether text matching is literal.
        inventory = std::make_unique<TestInventory>();
        // Machine 3 is deleted once its log is written; log 6 still names it.
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems'), (2, 'Beacon 100% IT')");
        sql("INSERT INTO Computers (ID, Name) VALUES (1, 'ACC-LT-0001'), (2, 'ENG-WS-0002'), (3, 'OPS-WS-0003')");
        // ComputerID -1 is a part fitted to no machine; the "a spare part" row later expects an
        // empty machine name for it.
        sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (1, 1, 'Graphics card'), (2, -1, 'Spare "
            "SSD')");
        sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office Standard')");
        sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, \"Service Date\", \"Repair Date\", VendorID, "
            "Technician, Details, Done) VALUES "
            "(1, 1, -1, -1, '2024-03-01', NULL, 1, 'R. Patel', 'Fan noise!', 0),"
            "(2, 1, 1, -1, '2024-05-10', '2024-05-12', 2, 'j_morgan', 'Replace the card', 1),"
            "(3, -1, 2, -1, '2024-05-10', NULL, 1, 'S. Okafor', 'Dead on arrival\nReturn to the vendor', 0),"
            "(4, -1, -1, 1, NULL, NULL, 1, 'L. Fischer', 'User typed '' or 1=1 -- as the licence key', 0),"
            "(5, 2, -1, 1, '2023-12-31', '2024-01-02', 2, 'jXmorgan', 'Reinstall', 1),"
            "(6, 3, -1, -1, NULL, NULL, 1, 'R. Patel', 'Left at 50% done', 0)");
        // Deleting after the insert leaves log 6 with ComputerID 3 and no machine row to join to.
        sql("DELETE FROM Computers WHERE ID = 3");
        seam = std::make_unique<seams::ScopedRecorder>();
        window = std::make_unique<TfrmServiceHistory>();
        // FormCreate loads the list and selects its first row; every test starts from that state.
        window->FormCreate();
    }

    void cleanup()
    {
        // Released in reverse order of creation, so the window goes before the inventory it reads.
        window.reset();
        seam.reset();
        inventory.reset();
    }

    // Traced: 3 and 2 share 2024-05-10 and 3 comes first, then 1 (2024-03-01) and 5 (2023-12-31);
    // the undated 6 and 4 follow, again with the higher reference first.
    void listsNewestFirstWithUndatedLast()
    {
        // Two logs of one day by reference, newest first; the undated ones after every dated one.
        QCOMPARE(listed(), (IdList{3, 2, 1, 5, 6, 4}));
        QCOMPARE(statusText(), QStringLiteral("6 service logs listed"));
        // Loading includes log 6, whose machine row is gone, and must still report no error.
        QVERIFY((*seam)->errors.isEmpty());
    }

    void namesWhatEachLogConcerns_data()
    {
        // Each row names a log and what should be shown for it: itemColumn is the part if there is
        // one, otherwise the product, and empty for a log of a machine alone.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("itemColumn");
        QTest::newRow("a machine") << qint64(1) << "ACC-LT-0001"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("a fitted component") << qint64(2) << "ACC-LT-0001"
                                            << "Graphics card"
                                            << ""
                                            << "Graphics card";
        QTest::newRow("a spare part") << qint64(3) << ""
                                      << "Spare SSD"
                                      << ""
                                      << "Spare SSD";
        QTest::newRow("a software product") << qint64(4) << ""
                                            << ""
                                            << "Office Standard"
                                            << "Office Standard";
        QTest::newRow("an installation") << qint64(5) << "ENG-WS-0002"
                                         << ""
                                         << "Office Standard"
                                         << "Office Standard";
        // Log 6 still carries ComputerID 3, but with the machine row deleted its name is empty.
        QTest::newRow("a deleted machine") << qint64(6) << ""
                                           << ""
                                           << ""
                                           << "";
    }

    void namesWhatEachLogConcerns()
    {
        QFETCH(qint64, id);
        QFETCH(QString, machine);
        QFETCH(QString, part);
        QFETCH(QString, product);
        QFETCH(QString, itemColumn);
        // rowOfKey gives a negative row for a reference that is not listed, which is checked
        // before the row is used.
        const int row = window->model()->rowOfKey(id);
        QVERIFY(row >= 0);
        const ServiceLogRow* log = window->model()->log(row);
        QCOMPARE(log->machine, machine);
        QCOMPARE(log->part, part);
        QCOMPARE(log->product, product);
        // The same values are read again through the generic item-model interface, as the grid
        // reads them, so the row fields and the displayed columns must agree.
        const QAbstractItemModel* model = window->model();
        QCOMPARE(model->index(row, ServiceHistoryModel::Machine).data().toString(), machine);
        QCOMPARE(model->index(row, ServiceHistoryModel::Item).data().toString(), itemColumn);
    }

    void showsEveryFieldOfTheSelectedLog()
    {
        auto* grid = control<QTableView>(window, "grdServiceLogs");
        QCOMPARE(grid->currentIndex().row(), 0); // the newest is selected at once
        // Log 3 is row 0, so the details pane starts out showing it, including both lines of its
        // details.
        QCOMPARE(control<QLineEdit>(window, "ebReference")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLineEdit>(window, "ebPart")->text(), QStringLiteral("Spare SSD"));
        QCOMPARE(control<QPlainTextEdit>(window, "memDetails")->toPlainText(),
            QStringLiteral("Dead on arrival\nReturn to the vendor"));

        // Moving the grid's current index to log 2 makes the details pane follow it.
        grid->setCurrentIndex(window->model()->index(window->model()->rowOfKey(2), 0));
        // ebSoftware is empty because log 2 has SoftwareID -1, ebCompleted shows Yes for Done = 1,
        // and both dates go through DateBox::textFor so the check does not depend on the date
        // format.
        const std::pair<const char*, QString> expected[] = {
            {"ebReference", QStringLiteral("2")},
            {"ebMachine", QStringLiteral("ACC-LT-0001")},
            {"ebPart", QStringLiteral("Graphics card")},
            {"ebSoftware", QString()},
            {"ebVendor", QStringLiteral("Beacon 100% IT")},
            {"ebTechnician", QStringLiteral("j_morgan")},
            {"ebServiceDate", DateBox::textFor(QDate(2024, 5, 10))},
            {"ebCompleted", QStringLiteral("Yes")},
            {"ebRepairDate", DateBox::textFor(QDate(2024, 5, 12))},
        };
        for (const auto& [name, text] : expected)
            QCOMPARE(control<QLineEdit>(window, name)->text(), text);
        QCOMPARE(control<QPlainTextEdit>(window, "memDetails")->toPlainText(), QStringLiteral("Replace the card"));
    }

    void textFilterMatchesEachColumnLiterally_data()
    {
        // Matching ignores case and takes %, _ and ! literally, and matches keep the list order.
        // For example '%' finds 2 and 5 through vendor 2's name and 6 through its details, and
        // 'j_m' finds 2 but not 5, whose technician jXmorgan a single-character wildcard would
        // also match.
        QTest::addColumn<QString>("text");
        QTest::addColumn<IdList>("expected");
        QTest::newRow("machine name, any case") << "acc-lt" << IdList{2, 1};
        QTest::newRow("part description") << "GRAPHICS" << IdList{2};
        QTest::newRow("product name") << "office st" << IdList{5, 4};
        QTest::newRow("vendor organisation") << "beacon" << IdList{2, 5};
        QTest::newRow("technician") << "okafor" << IdList{3};
        QTest::newRow("details, past the first line") << "return to" << IdList{3};
        // Log 6 names machine 3, whose row is gone, so there is no name to search.
        QTest::newRow("a deleted machine's name is not searched") << "OPS-WS" << IdList{};
        // These characters occur only in log 4's details.
        QTest::newRow("quotes and comment marks") << "' or 1=1 --" << IdList{4};
        QTest::newRow("per cent sign") << "%" << IdList{2, 5, 6};
        QTest::newRow("underscore") << "j_m" << IdList{2};
        QTest::newRow("exclamation mark") << "e!" << IdList{1};
        QTest::newRow("nothing matches") << "zzz" << IdList{};
        QTest::newRow("empty lists all") << "" << IdList{3, 2, 1, 5, 6, 4};
    }

    void textFilterMatchesEachColumnLiterally()
    {
        QFETCH(QString, text);
        QFETCH(IdList, expected);
        ServiceLogFilter filter;
        filter.text = text;
        QCOMPARE(listedFor(filter), expected);
    }

    void openOrCompleted_data()
    {
        // show is the index in cboShow: 0 lists all, 1 the open logs (Done = 0: 3, 1, 6, 4) and 2
        // the completed ones (2, 5).
        QTest::addColumn<int>("show");
        QTest::addColumn<IdList>("expected");
        QTest::addColumn<QString>("status");
        QTest::newRow("all") << 0 << IdList{3, 2, 1, 5, 6, 4} << "6 service logs listed";
        QTest::newRow("open") << 1 << IdList{3, 1, 6, 4} << "4 service logs listed";
        QTest::newRow("completed") << 2 << IdList{2, 5} << "2 service logs listed";
    }

    void openOrCompleted()
    {
        QFETCH(int, show);
        QFETCH(IdList, expected);
        QFETCH(QString, status);
        auto* box = control<QComboBox>(window, "cboShow");
        // Setting the index the box already holds raises no change signal; moving away first makes
        // the window reapply the filter in every row.
        box->setCurrentIndex(show == 0 ? 1 : 0); // a change, whatever the case
        box->setCurrentIndex(show);
        QCOMPARE(listed(), expected);
        QCOMPARE(statusText(), status);
    }

    void serviceDateRangeIncludesBothBounds_data()
    {
        // Both bounds are inclusive and an invalid QDate leaves that side open. Undated logs drop
        // out as soon as either bound is set, so 6 and 4 never appear here. "after every log"
        // starts on 2024-05-11, one day past the newest service date.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<IdList>("expected");
        QTest::newRow("from a day with logs") << QDate(2024, 5, 10) << QDate() << IdList{3, 2};
        QTest::newRow("to a day with a log") << QDate() << QDate(2024, 3, 1) << IdList{1, 5};
        QTest::newRow("both bounds") << QDate(2024, 1, 1) << QDate(2024, 3, 1) << IdList{1};
        QTest::newRow("one day") << QDate(2023, 12, 31) << QDate(2023, 12, 31) << IdList{5};
        QTest::newRow("before every log") << QDate() << QDate(2023, 12, 30) << IdList{};
        QTest::newRow("after every log") << QDate(2024, 5, 11) << QDate() << IdList{};
    }

    void serviceDateRangeIncludesBothBounds()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(IdList, expected);
        // For an open side the box gets the text for an invalid date, and currentFilter then
        // reports that side as an invalid QDate.
        typeDate(control<DateBox>(window, "deFrom"), DateBox::textFor(from));
        typeDate(control<DateBox>(window, "deTo"), DateBox::textFor(to));
        QCOMPARE(listed(), expected);
        QCOMPARE(window->currentFilter().from, from);
        QCOMPARE(window->currentFilter().to, to);
    }

    // The filters combine as a conjunction: the open logs are 3, 1, 6 and 4; of these only 3 and 1
    // are dated on or after 2024-01-01; and of those only 3 names okafor.
    void filtersCombine()
    {
        control<QComboBox>(window, "cboShow")->setCurrentIndex(1);
        typeDate(control<DateBox>(window, "deFrom"), DateBox::textFor(QDate(2024, 1, 1)));
        auto* find = control<QLineEdit>(window, "ebFind");
        QCOMPARE(listed(), (IdList{3, 1})); // open, and serviced in 2024
        find->setText(QStringLiteral("okafor"));
        QCOMPARE(listed(), (IdList{3, 1})); // typing waits for a pause...
        QTest::keyClick(find, Qt::Key_Return); // ...Enter applies it at once
        QCOMPARE(listed(), (IdList{3}));
        QCOMPARE(statusText(), QStringLiteral("1 service log listed"));
    }

    // QTRY_COMPARE re-evaluates until the delayed filter has applied the text or QtTest's default
    // timeout runs out.
    void typedTextIsAppliedOnceTypingPauses()
    {
        control<QLineEdit>(window, "ebFind")->setText(QStringLiteral("fischer"));
        QTRY_COMPARE(listed(), (IdList{4}));
        QCOMPARE(statusText(), QStringLiteral("1 service log listed"));
        control<QLineEdit>(window, "ebFind")->setText(QStringLiteral("nobody"));
        // With nothing listed, the details group is disabled and its fields are emptied.
        QTRY_COMPARE(statusText(), QStringLiteral("No service logs listed"));
        QVERIFY(!control<QWidget>(window, "grpDetails")->isEnabled());
        QCOMPARE(control<QLineEdit>(window, "ebReference")->text(), QString());
    }

    // A bound that fails to parse raises exactly one notice and leaves the filter as it was, so
    // the last valid from date, 2024-05-10, still applies.
    void aDateThatIsNotADateIsRefusedAndTheListStays()
    {
        auto* from = control<DateBox>(window, "deFrom");
        typeDate(from, DateBox::textFor(QDate(2024, 5, 10)));
        QCOMPARE(listed(), (IdList{3, 2}));
        typeDate(from, QStringLiteral("31/02/2024x"));
        QCOMPARE((*seam)->notices.size(), 1);
        // Only the start of the notice is checked.
        QVERIFY((*seam)->notices[0].startsWith(QStringLiteral("'31/02/2024x' is not a date.")));
        QCOMPARE(listed(), (IdList{3, 2}));
        // Another filter change keeps the bound that was listed.
        control<QComboBox>(window, "cboShow")->setCurrentIndex(2);
        // The kept bound 2024-05-10 combined with the completed filter leaves only log 2.
        QCOMPARE(listed(), (IdList{2}));
    }

    void manyLogsAreListedInOrderAcrossBlocks()
    {
        // More logs than one block reads, on distinct days: every row shows its own log.
        inventory->sql(QStringLiteral("DELETE FROM Service"));
        QString values;
        // The first tuple gets no leading comma. Each day is 2020-01-01 plus i*7 mod 451 days;
        // since 451 = 11 × 41 shares no factor with 7, i = 1..450 gives 450 different non-zero
        // offsets. For example i = 1 gives 2020-01-08, and i = 65 gives 455 mod 451 = 4, so
        // 2020-01-05.
        for (int i = 1; i <= 450; ++i)
            values += QStringLiteral("%1(%2, %2, -1, -1, '%3', 1, 'T%2', 0)")
                          .arg(i == 1 ? QString() : QStringLiteral(","))
                          .arg(i)
                          .arg(QDate(2020, 1, 1).addDays(i * 7 % 451).toString(Qt::ISODate)); // distinct days
        inventory->sql(QStringLiteral("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, \"Service Date\", "
                                      "VendorID, Technician, Done) VALUES ") +
            values);
        // The table was replaced underneath the window, so the list has to be read again.
        window->actRefreshClick();
        const ServiceHistoryModel* model = window->model();
        QCOMPARE(model->rowCount(), 450);
        QCOMPARE(statusText(), QStringLiteral("450 service logs listed"));
        // Starts later than every generated date, whose offsets are at most 450 days, so the first
        // row always passes.
        QDate previous(2100, 1, 1);
        for (int row = 0; row < model->rowCount(); ++row) {
            const ServiceLogRow* log = model->log(row);
            // Dates must fall strictly, so a row read twice or out of order fails; technician
            // T<id> ties each row's fields to its own reference.
            QVERIFY2(log->serviceDate < previous, qPrintable(QStringLiteral("row %1").arg(row)));
            QCOMPARE(log->technician, QStringLiteral("T%1").arg(log->id));
            previous = log->serviceDate;
        }
    }

    void refreshShowsOtherUsersChangesAndKeepsTheSelection()
    {
        auto* grid = control<QTableView>(window, "grdServiceLogs");
        // Log 5 is selected before the table changes underneath the window.
        grid->setCurrentIndex(window->model()->index(window->model()->rowOfKey(5), 0));
        sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, \"Service Date\", VendorID, Done) "
            "VALUES (7, 2, -1, -1, '2025-01-01', 1, 0)");
        sql("UPDATE Service SET Technician = 'A. New' WHERE ID = 5");
        QCOMPARE(listed(), (IdList{3, 2, 1, 5, 6, 4})); // until it is read again
        // Triggering the QAction rather than calling the slot also checks the action's connection.
        window->findChild<QAction*>(QStringLiteral("actRefresh"))->trigger();
        QCOMPARE(listed(), (IdList{7, 3, 2, 1, 5, 6, 4}));
        // The selection follows the key, not the row: log 5 has moved from row 3 to row 4 because
        // 7 now lists first.
        QCOMPARE(window->model()->log(grid->currentIndex().row())->id, 5);
        // The details pane is filled from the reread row, so it shows the other user's technician.
        QCOMPARE(control<QLineEdit>(window, "ebTechnician")->text(), QStringLiteral("A. New"));
        QCOMPARE(statusText(), QStringLiteral("7 service logs listed"));

        // A selected log that was deleted meanwhile: the newest is selected instead.
        sql("DELETE FROM Service WHERE ID = 5");
        window->actRefreshClick();
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(control<QLineEdit>(window, "ebReference")->text(), QStringLiteral("7"));
    }

    void keysRefreshHelpAndEnterWork()
    {
        // The help topic for the window's context must resolve to service-history.html, and that
        // file must exist under the help sources.
        setHelpFile(QStringLiteral(HELP_SOURCE_DIR));
        const QString topic = helpTopicPath(TfrmServiceHistory::kHelpContext);
        QVERIFY(topic.endsWith(QStringLiteral("/service-history.html")));
        QVERIFY(QFile::exists(topic));

        window->show();
        window->activateWindow();
        // Key clicks go to the active window, so the test waits for activation before sending F1
        // and F5.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F1);
        // F1 shows up as exactly one recorded help request, for kHelpContext.
        QCOMPARE((*seam)->helpContexts, QList<int>{TfrmServiceHistory::kHelpContext});
        sql("DELETE FROM Service WHERE ID = 3");
        QTest::keyClick(window.get(), Qt::Key_F5);
        // F5 rereads the list, so log 3, deleted meanwhile, is gone.
        QCOMPARE(listed(), (IdList{2, 1, 5, 6, 4}));

        // Enter in the list brings back a details pane dragged out of sight, ready to read.
        auto* splitter = control<QSplitter>(window, "splHistory");
        // Gives the whole height to the list, leaving the details pane zero high.
        splitter->setSizes({splitter->height(), 0});
        auto* grid = control<QTableView>(window, "grdServiceLogs");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(splitter->sizes().at(1) > 0);
        QCOMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(window, "memDetails"));
    }

    // Closing the window stores its geometry and the size of scrDetails under a Servicenook group
    // in the settings; the resize ensures there is a placement to store.
    void placementIsKeptInItsOwnGroup()
    {
        window->show();
        window->resize(700, 500);
        // close() must be accepted for the settings to be written.
        QVERIFY(window->close());
        QVERIFY(!TestEnvironment::readSetting(QStringLiteral("Servicenook/Geometry")).toByteArray().isEmpty());
        QVERIFY(TestEnvironment::readSetting(QStringLiteral("Servicenook/scrDetails")).toInt() > 0);
    }

    void programEndsWithAMessageWhenTheLogsCannotBeRead_data()
    {
        // damage is "no database" for an empty data directory, an SQL statement that breaks the
        // inventory, or empty for no damage. Failing to read the logs exits with 1 and an unknown
        // option with 2; a %1 in the message is replaced by the data directory used.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no inventory") << "no database" << QStringList{} << 1
                                      << "There is no inventory in %1, so there is no service history to show.";
        QTest::newRow("no table of service logs")
            << "DROP TABLE Service" << QStringList{} << 1 << "The service logs could not be read from the inventory";
        QTest::newRow("no table of machines")
            << "DROP TABLE Computers" << QStringList{} << 1 << "The service logs could not be read from the inventory";
        QTest::newRow("an option it does not know")
            << "" << QStringList{QStringLiteral("--colour")} << 2 << "\"--colour\" is not an option of Servicenook.";
    }

    void programEndsWithAMessageWhenTheLogsCannotBeRead()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The window is released first; this test uses only the program started as a separate
        // process.
        window.reset();
        // Its empty directory serves as the data directory in the "no inventory" case.
        TempDir empty;
        QString directory = inventory->path();
        if (damage == QLatin1String("no database"))
            directory = empty.path();
        else if (!damage.isEmpty())
            inventory->sql(damage);
        QProcess program;
        startCompanion(program, QStringLiteral(SERVICENOOK_PATH), QStringLiteral("SERVICENOOK_MESSAGES"),
            QStringList{QStringLiteral("--data"), directory} + arguments);
        // Waits at most 30 seconds, so a program that hangs fails the test instead of stalling it.
        QVERIFY(program.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // A crash would be an abnormal exit and fails here, whatever the exit code.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        // Only the "no inventory" message holds %1.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(directory);
        // On failure the whole standard error output is printed.
        QVERIFY2(errors.contains(message), qPrintable(errors));
    }
};

int main(int argc, char** argv)
{
    // Runs before the QApplication is constructed.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstServiceHistory tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_service_history.moc"
