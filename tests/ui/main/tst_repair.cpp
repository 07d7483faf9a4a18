/*
 * Drives the main window's Repair Databases action against a throwaway inventory and checks what
 * the user is shown and the state the data module is left in. Each test gets a fresh inventory
 * with two computers and registers this process as a database user. It then builds the data module
 * and the main window on that module, and cleanup undoes these steps in reverse. Tests trigger the
 * action while a seams::ScopedRecorder captures notices and errors, and where order matters a
 * QSignalSpy on the status bar captures the stage messages. Most cases end by checking that every
 * dataset is open again and the refresh timer is running.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "app/Seams.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/DatabaseRepair.h"
#include "data/SessionRegistry.h"
#include "data/TmodMain.h"
#include "ui/main/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>
#include <dlfcn.h>

#include <memory>

// The Tools menu's "Repair Databases" on a running main window.
class TstRepair : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    std::unique_ptr<TmodMain> module;
    std::unique_ptr<TfrmMain> window;

    // Gives the text of each messageChanged emission in the order it was shown, so a test can
    // compare the whole sequence of repair stages at once.
    QStringList stagesOf(const QSignalSpy& spy)
    {
        QStringList stages;
        for (const QList<QVariant>& signal : spy)
            stages << signal.at(0).toString();
        return stages;
    }
    // A dataset that is not active is named in the failure by its object name; the refresh timer
    // must be running too, because a repair is expected to bring back both the datasets and the
    // periodic refresh.
    void verifyEverythingOpen()
    {
        for (Dataset* dataset : module->datasets())
            QVERIFY2(dataset->isActive(), qPrintable(dataset->objectName()));
        QVERIFY(module->RefreshTimer->isActive());
    }

private Q_SLOTS:
    void init()
    {
        // Cleared before each test so that a library folder written by an earlier test is not
        // picked up.
        TestEnvironment::removeSetting(QLatin1String(kRepairLibrarySetting));
        inventory = std::make_unique<TestInventory>();
        inventory->sql(QStringLiteral("INSERT INTO Computers (ID, Name) VALUES (1, 'alpha'), (2, 'bravo')"));
        // Registering before the module is created makes this process the single user that
        // CountDatabaseUsers reports while no other copy runs.
        QVERIFY(registerSession(DefaultNetFileDir()));
        module = std::make_unique<TmodMain>();
        module->modMainCreate();
        window = std::make_unique<TfrmMain>(module.get());
        window->closeDraw = [] { return 1; };
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // The window was built on a raw pointer to the module, so it goes first; the session is
        // unregistered before the inventory is dropped, the reverse of init.
        window.reset();
        module.reset();
        unregisterSession();
        inventory.reset();
        TestEnvironment::removeSetting(QLatin1String(kRepairLibrarySetting));
    }

    void refusedWhileAnotherCopyRunsThenRepairs()
    {
        // Another program holds its registration, as a running copy does.
        QProcess other;
        // flock holds an exclusive lock on a registration file in the same directory for as long
        // as cat runs, and cat runs until its input is closed, so the other user lasts until the
        // write channel is closed below.
        other.start(QStringLiteral("flock"),
            {QStringLiteral("-x"), DefaultNetFileDir() + QStringLiteral("otherhost-4242.lock"), QStringLiteral("cat")});
        QVERIFY(other.waitForStarted());
        // Two users means this process plus the locked file; the long wait allows for flock being
        // slow to start.
        QTRY_COMPARE_WITH_TIMEOUT(CountDatabaseUsers(), 2, 60000); // once the other program has started
        // A missing index gives the repair one problem to find, so its absence before and presence
        // after show whether the repair ran.
        inventory->sql(QStringLiteral("DROP INDEX Computers_ComputerName"));

        QAction* repair = control<QAction>(window, "RepairDatabases1");
        QVERIFY(repair->isEnabled());
        seams::ScopedRecorder seam;
        QSignalSpy stages(window->statusBar(), &QStatusBar::messageChanged);
        repair->trigger();
        QCOMPARE(seam->notices,
            QStringList{QStringLiteral("Databases not repaired.\r\nThere are currently 1 other applications using the "
                                       "Quarrin databases. To repair the databases please ensure that all other "
                                       "applications are closed first.")});
        // No stage was shown and the index is still missing, so the refusal comes before any
        // database is closed.
        QVERIFY(stages.isEmpty());
        verifyEverythingOpen();
        QCOMPARE(
            inventory->scalar(
                         QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Computers_ComputerName'"))
                .toInt(),
            0);

        // The other copy ends: the repair runs, stage by stage.
        other.closeWriteChannel();
        // Once cat ends, flock exits and releases the lock, leaving only this process counted.
        QVERIFY(other.waitForFinished());
        QCOMPARE(CountDatabaseUsers(), 1);
        repair->trigger();
        QCOMPARE(stagesOf(stages),
            (QStringList{"Closing databases", "Repairing databases", "Refreshing databases", "Done"}));
        QCOMPARE(
            inventory->scalar(
                         QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Computers_ComputerName'"))
                .toInt(),
            1);
        // What the library did is told as news, not as an error: everything was repaired.
        QVERIFY(seam->errors.isEmpty());
        // The refusal from the first attempt, plus the library's report of what it repaired.
        QCOMPARE(seam->notices.size(), 2);
        QVERIFY2(seam->notices.last().startsWith(QStringLiteral("Repaired 1 problem(s) in Computers")),
            qPrintable(seam->notices.last()));
        verifyEverythingOpen();
        QCOMPARE(module->tblComputers->rowCount(), 2);
    }

    void aSoundInventoryEndsDoneWithoutMessages()
    {
        for (Dataset* dataset : {static_cast<Dataset*>(module->tblVendors), static_cast<Dataset*>(module->qryParts)})
            dataset->close(); // reopened whatever their state before
        seams::ScopedRecorder seam;
        control<QAction>(window, "RepairDatabases1")->trigger();
        QVERIFY(seam->errors.isEmpty());
        QVERIFY(seam->notices.isEmpty());
        // With nothing to repair, the last stage message stays in the status bar and nothing is
        // reported.
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Done"));
        verifyEverythingOpen();
    }

    void anEditInProgressIsSavedFirst()
    {
        auto* name = control<QLineEdit>(window, "ComputerName");
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("alphonse"));
        // Typing puts the computers table into edit mode without posting; the stored name
        // afterwards shows that the repair posts the edit before the databases are closed.
        QVERIFY(module->tblComputers->isEditing());
        seams::ScopedRecorder seam;
        control<QAction>(window, "RepairDatabases1")->trigger();
        QVERIFY(seam->errors.isEmpty());
        QCOMPARE(inventory->scalar(QStringLiteral("SELECT Name FROM Computers WHERE ID = 1")).toString(),
            QStringLiteral("alphonse"));
    }

    // A message from a library that does not say everything was repaired stays an error.
    void aMessageWithoutEverythingRepairedIsAnError()
    {
        // The setting points the repair at the RecordingRepair double, and QV_REPAIR_ANSWER
        // carries the message it hands back; that text must arrive unchanged as the only error.
        TestEnvironment::writeSetting(
            QLatin1String(kRepairLibrarySetting), QStringLiteral(QV_REPAIR_DOUBLES "/RecordingRepair"));
        qputenv("QV_REPAIR_ANSWER", "Vendors.DB could not be repaired");
        // The guard unsets the variable even when a failed check returns from the test early, so
        // later tests see no answer set.
        const auto restore = qScopeGuard([] { qunsetenv("QV_REPAIR_ANSWER"); });
        seams::ScopedRecorder seam;
        control<QAction>(window, "RepairDatabases1")->trigger();
        QCOMPARE(seam->errors, QStringList{"Vendors.DB could not be repaired"});
        QVERIFY(seam->notices.isEmpty());
        verifyEverythingOpen();
    }

    void aLibraryThatCannotBeUsedIsReportedAndTheListsReopened_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        // A folder that does not exist yields a not-found message, while the older double is found
        // but rejected, with its full path in the message.
        QTest::newRow("missing") << QStringLiteral("/nonexistent/repair") << QStringLiteral("Could not find TBLSCN.so");
        QTest::newRow("older") << QStringLiteral(QV_REPAIR_DOUBLES "/OlderRepair")
                               << QStringLiteral(QV_REPAIR_DOUBLES "/OlderRepair/TBLSCN.so invalid version");
    }
    void aLibraryThatCannotBeUsedIsReportedAndTheListsReopened()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        TestEnvironment::writeSetting(QLatin1String(kRepairLibrarySetting), folder);
        // Nothing beyond that folder: the program's own folder is on the search path here.
        setRepairLibraryOpener([](const QByteArray& path) -> void* {
            return path.contains('/') ? dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL) : nullptr;
        });
        // An empty function restores the default opener when the test ends.
        const auto restore = qScopeGuard([] { setRepairLibraryOpener({}); });
        seams::ScopedRecorder seam;
        QSignalSpy stages(window->statusBar(), &QStatusBar::messageChanged);
        control<QAction>(window, "RepairDatabases1")->trigger();
        QCOMPARE(seam->errors, QStringList{message});
        // Even when the library cannot be used, every stage is shown and the datasets are reopened
        // and reloaded.
        QCOMPARE(stagesOf(stages),
            (QStringList{"Closing databases", "Repairing databases", "Refreshing databases", "Done"}));
        verifyEverythingOpen();
        QCOMPARE(module->tblComputers->rowCount(), 2);
    }
};

int main(int argc, char** argv)
{
    TestEnvironment::install(); // settings of its own, beside tests running at the same time
    QApplication app(argc, argv);
    // qExec runs each private slot as a test, with init before it and cleanup after it.
    TstRepair tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "tst_repair.moc"
