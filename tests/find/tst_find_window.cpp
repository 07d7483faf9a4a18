/*
 * Drives the find window beside a main window over a small inventory, choosing a kind and field
 * and clicking Find and Find Next the way a user does. The main window owns the find window, and
 * init opens it through the main window's find action so that it knows the main window's pages.
 * Each check looks at which page and detail tab the main window brings forward and which record
 * the module's tables hold as current, while the seam recorder collects the notices and errors. A
 * Find builds and opens a search on qrySearch, and later Find Next clicks step through that same
 * search until it runs out or is replaced by another Find.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "app/Seams.h"
#include "data/TmodMain.h"
#include "find/SearchFields.h"
#include "find/TfrmSearch.h"
#include "ui/main/TfrmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

// The find window beside a main window over a small inventory.
class TstFindWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // The module holds the tables whose current record each check reads.
    std::unique_ptr<TmodMain> module;
    std::unique_ptr<TfrmMain> window;
    TfrmSearch* search = nullptr; // owned by the main window
    // Created after the main window is shown and before the find window is opened, so what it
    // records starts with that opening.
    std::unique_ptr<seams::ScopedRecorder> seam;

    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    // Calls the side bar's click slot directly with the item at index, changing the main window's
    // page as a click would.
    void clickSideBar(int index)
    {
        window->dxSideBar1ItemClick(control<QListWidget>(window, "dxSideBar1")->item(index));
    }
    QComboBox* kinds() { return control<QComboBox>(search, "cboDatabase"); }
    QComboBox* fields() { return control<QComboBox>(search, "cboSearchField"); }
    QCheckBox* partial() { return control<QCheckBox>(search, "chkPartialOK"); }
    QLineEdit* text() { return control<QLineEdit>(search, "ebSearch"); }
    // Chooses a kind and a field as the user does, from the lists.
    void choose(const char* kind, const char* field)
    {
        const int k = kinds()->findText(QLatin1String(kind));
        QVERIFY(k >= 0);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the
        // signal is emitted by hand to run the window's handler.
        kinds()->setCurrentIndex(k);
        Q_EMIT kinds()->activated(k);
        // The field is looked up after the kind is chosen, because choosing a kind replaces the
        // list of fields.
        const int f = fields()->findText(QLatin1String(field));
        QVERIFY(f >= 0);
        fields()->setCurrentIndex(f);
        Q_EMIT fields()->activated(f);
    }
    void find(const char* typed, bool partialMatch)
    {
        text()->setText(QString::fromUtf8(typed));
        // Choosing Notes disables the box, so it is set only when it is enabled.
        if (partial()->isEnabled())
            partial()->setChecked(partialMatch);
        control<QPushButton>(search, "btnFind")->click();
    }
    void findNext() { control<QPushButton>(search, "btnFindNext")->click(); }
    QString page() { return control<QTabWidget>(window, "pgMain")->currentWidget()->objectName(); }
    QString machineTab() { return control<QTabWidget>(window, "pgComputerDetails")->currentWidget()->objectName(); }
    QString softwareTab() { return control<QTabWidget>(window, "pgSoftwareDetails")->currentWidget()->objectName(); }
    QStringList notices() { return (*seam)->notices; }

private Q_SLOTS:
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        // Vendors 1 and 3 have lowercase "escrow" in their notes, while vendor 2 has no such text.
        sql("INSERT INTO Vendors (ID, Organisation, Notes) VALUES (1, 'Alder Supplies', 'Holds our escrow copy'), "
            "(2, 'Birch Trading', 'Ships on Fridays'), (3, 'Cedar Computing', 'escrow agent for licences')");
        sql("INSERT INTO Computers (ID, Name) VALUES (1, 'ACC-01'), (2, 'ACC-02'), (3, 'BRV-03'), (4, 'DEL-04')");
        // Component 2 has ComputerID -1 and is expected on the parts page; components 1 and 3 are
        // fitted to computer 2.
        sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (1, 2, 'Memory 8 GB'), "
            "(2, -1, 'Disk 1 TB'), (3, 2, 'Disk 2 TB'), (4, 3, 'Keyboard')");
        sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Atlas'), (2, 'Beacon'), (3, 'Compass')");
        // Medium 3 belongs to product 3 and has 10 licences, which the "medium" row of the data
        // table searches for.
        sql("INSERT INTO SoftwareMedia (MediaID, ProductID, Media, Licenses) VALUES (1, 2, 'CD', 3), "
            "(2, 3, 'DVD', 5), (3, 3, 'Download', 10)");
        // Beacon on three machines; on machine 2 after Atlas, so its installation is not the first there.
        sql("INSERT INTO InstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 1, 2), (2, 2, 1), (3, 2, 2), "
            "(4, 4, 2), (5, 3, 3)");
        module = std::make_unique<TmodMain>();
        module->modMainCreate();
        window = std::make_unique<TfrmMain>(module.get());
        window->closeDraw = [] { return 1; };
        // Parented to the main window, so releasing the window in cleanup also deletes it.
        search = new TfrmSearch(module.get(), window.get());
        window->setFindWindow(search);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        seam = std::make_unique<seams::ScopedRecorder>();
        // Opened as the user opens it, so that it knows the main window's pages.
        control<QAction>(window, "dxBarButtonFind")->trigger();
    }

    void cleanup()
    {
        seam.reset();
        // The window is released before the module it was built on, and the inventory last.
        window.reset();
        module.reset();
        inventory.reset();
    }

    // Side bar rows 0 to 3 with the kind and field that Find should preset for each page.
    void findPresetsKindAndFieldFromThePage_data()
    {
        QTest::addColumn<int>("sideBar");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::newRow("Machines") << 0 << "Computers"
                                  << "Name";
        QTest::newRow("Spare Parts") << 1 << "Components and Spare Parts"
                                     << "Description";
        QTest::newRow("Software") << 2 << "Software Products"
                                  << "Product Name";
        QTest::newRow("Vendors") << 3 << "Vendors"
                                 << "Organisation";
    }

    void findPresetsKindAndFieldFromThePage()
    {
        QFETCH(int, sideBar);
        QFETCH(QString, kind);
        QFETCH(QString, field);
        // The find window is hidden first, so the action must show it again.
        control<QPushButton>(search, "btnCancel")->click();
        QVERIFY(!search->isVisible());
        text()->setText(QStringLiteral("kept"));
        partial()->setChecked(true);
        clickSideBar(sideBar);
        QVERIFY(control<QAction>(window, "dxBarButtonFind")->isEnabled());
        control<QAction>(window, "dxBarButtonFind")->trigger();
        QVERIFY(search->isVisible());
        QCOMPARE(kinds()->currentText(), kind);
        QCOMPARE(fields()->currentText(), field);
        // The text and the check box stay as the user left them.
        QCOMPARE(text()->text(), QStringLiteral("kept"));
        QVERIFY(partial()->isChecked() && partial()->isEnabled());
        // None of these pages starts an outside program.
        QVERIFY((*seam)->startedPrograms.isEmpty());
    }

    void servicingPageStartsTheServiceHistoryInstead()
    {
        control<QPushButton>(search, "btnCancel")->click();
        // Row 4 is the servicing page.
        clickSideBar(4);
        control<QAction>(window, "dxBarButtonFind")->trigger();
        // There, Find starts a program instead of showing the find window.
        QCOMPARE((*seam)->startedPrograms, QStringList{"Servicenook"});
        QVERIFY(!search->isVisible());
    }

    void choosingAKindListsItsFieldsWithNoneChosen()
    {
        choose("Software Media", "Licences");
        QCOMPARE(kinds()->count(), 6);
        // Kinds are listed alphabetically, so the spare parts kind comes first.
        QCOMPARE(kinds()->itemText(0), QStringLiteral("Components and Spare Parts"));
        // Another kind replaces the fields, and none of them is chosen.
        const int installed = kinds()->findText(QStringLiteral("Installed Software"));
        kinds()->setCurrentIndex(installed);
        Q_EMIT kinds()->activated(installed);
        QStringList listed;
        for (int i = 0; i < fields()->count(); ++i)
            listed << fields()->itemText(i);
        QCOMPARE(listed, (QStringList{"Notes", "Software Product"}));
        // A new kind leaves no field chosen, so one must be picked before searching.
        QCOMPARE(fields()->currentIndex(), -1);
    }

    void notesTickAndLockPartialMatch()
    {
        choose("Vendors", "Organisation");
        partial()->setChecked(false);
        choose("Vendors", "Notes");
        // Choosing Notes ticks the box and locks it, even after the user unticked it.
        QVERIFY(partial()->isChecked());
        QVERIFY(!partial()->isEnabled());
        // Another field frees the box again, still ticked; the user's untick then holds.
        choose("Vendors", "Phone");
        QVERIFY(partial()->isEnabled());
        // Leaving Notes unlocks the box but keeps it ticked; the user's later untick then survives
        // another change of field.
        QVERIFY(partial()->isChecked());
        partial()->setChecked(false);
        choose("Vendors", "Contact");
        QVERIFY(!partial()->isChecked());
    }

    void notesOfTwoVendorsThenNoMore()
    {
        choose("Vendors", "Notes");
        // The case-sensitive part "escrow" matches the notes of vendors 1 and 3, so the first Find
        // shows vendor 1.
        find("escrow", true);
        QCOMPARE(page(), QStringLiteral("tabVendors"));
        QCOMPARE(module->tblVendors->value(QStringLiteral("ID")).toInt(), 1);
        QVERIFY(notices().isEmpty());
        findNext();
        QCOMPARE(module->tblVendors->value(QStringLiteral("ID")).toInt(), 3);
        QVERIFY(notices().isEmpty());
        // Two clicks past the last match give two notices, and the current record stays at the
        // last match.
        findNext();
        findNext();
        QCOMPARE(
            notices(), (QStringList{"No more matching records were found", "No more matching records were found"}));
        QCOMPARE(module->tblVendors->value(QStringLiteral("ID")).toInt(), 3);
    }

    void installedSoftwareThroughTheProductOnThreeMachines()
    {
        // Starting on the vendors page means the computers page must be brought forward.
        clickSideBar(3); // start away from the machines
        choose("Installed Software", "Software Product");
        // An exact "Beacon" is product 2, installed through installations 1, 3 and 4 on machines
        // 1, 2 and 4.
        find("Beacon", false);
        QList<int> machines;
        for (int match = 0; match < 3; ++match) {
            if (match > 0)
                findNext();
            QCOMPARE(page(), QStringLiteral("tabComputers"));
            QCOMPARE(machineTab(), QStringLiteral("tabSoftwareDetails"));
            machines << module->tblComputers->value(QStringLiteral("ID")).toInt();
            // On machine 2 the installation shown must be 3, for product 2, and not installation
            // 2, which is first on that machine.
            QCOMPARE(module->tblInstallations->value(QStringLiteral("ProductID")).toInt(), 2);
            QCOMPARE(module->tblInstallations->value(QStringLiteral("ComputerID")).toInt(), machines.last());
        }
        QCOMPARE(machines, (QList<int>{1, 2, 4}));
        QVERIFY(notices().isEmpty());
        findNext();
        QCOMPARE(notices(), QStringList{"No more matching records were found"});
    }

    void sparePartAndFittedComponentShowOnTheirPages()
    {
        choose("Components and Spare Parts", "Description");
        // "Disk" matches components 2 and 3: 2 is a spare shown on the parts page, and 3 is shown
        // on the components tab of computer 2.
        find("Disk", true);
        QCOMPARE(page(), QStringLiteral("tabParts"));
        QCOMPARE(module->qryParts->value(QStringLiteral("ID")).toInt(), 2);
        findNext();
        QCOMPARE(page(), QStringLiteral("tabComputers"));
        QCOMPARE(machineTab(), QStringLiteral("tabComponents"));
        QCOMPARE(module->tblComputers->value(QStringLiteral("ID")).toInt(), 2);
        QCOMPARE(module->tblComponents->value(QStringLiteral("ID")).toInt(), 3);
        QVERIFY(notices().isEmpty());
    }

    void eachKindShowsItsPageAndTab_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedPage");
        QTest::addColumn<QString>("expectedTab"); // of the page's detail tabs, where it has them
        QTest::addColumn<int>("expectedKey"); // the key of the record shown
        QTest::newRow("machine") << "Computers"
                                 << "Name"
                                 << "BRV-03"
                                 << "tabComputers"
                                 << "tabComputerDetails" << 3;
        // "10" matches only medium 3, whose product, 3, must also be current.
        QTest::newRow("medium") << "Software Media"
                                << "Licences"
                                << "10"
                                << "tabSoftwareRepository"
                                << "tabMediaDetails" << 3;
        QTest::newRow("product") << "Software Products"
                                 << "Product Name"
                                 << "Compass"
                                 << "tabSoftwareRepository"
                                 << "tabProductDetails" << 3;
        QTest::newRow("vendor") << "Vendors"
                                << "Organisation"
                                << "Birch Trading"
                                << "tabVendors"
                                << "" << 2;
    }

    void eachKindShowsItsPageAndTab()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, expectedPage);
        QFETCH(QString, expectedTab);
        QFETCH(int, expectedKey);
        // Start on another page and tab, so that each must be brought forward.
        clickSideBar(expectedPage == QLatin1String("tabVendors") ? 0 : 3);
        control<QTabWidget>(window, "pgComputerDetails")->setCurrentIndex(1);
        control<QTabWidget>(window, "pgSoftwareDetails")->setCurrentIndex(expectedTab == "tabMediaDetails" ? 0 : 1);
        choose(kind.toLatin1().constData(), field.toLatin1().constData());
        find(typed.toUtf8().constData(), false);
        QVERIFY2(notices().isEmpty(), qPrintable(notices().join(u'|')));
        QCOMPARE(page(), expectedPage);
        int shown = -1;
        if (expectedPage == QLatin1String("tabComputers")) {
            QCOMPARE(machineTab(), expectedTab);
            shown = module->tblComputers->value(QStringLiteral("ID")).toInt();
        } else if (expectedTab == QLatin1String("tabMediaDetails")) {
            QCOMPARE(softwareTab(), expectedTab);
            shown = module->tblMedia->value(QStringLiteral("MediaID")).toInt();
            QCOMPARE(module->tblProducts->value(QStringLiteral("ProductID")).toInt(), 3);
        } else if (expectedPage == QLatin1String("tabSoftwareRepository")) {
            QCOMPARE(softwareTab(), expectedTab);
            shown = module->tblProducts->value(QStringLiteral("ProductID")).toInt();
        } else {
            shown = module->tblVendors->value(QStringLiteral("ID")).toInt();
        }
        QCOMPARE(shown, expectedKey);
        // The side bar follows the page brought forward.
        QCOMPARE(control<QListWidget>(window, "dxSideBar1")->currentRow(),
            control<QTabWidget>(window, "pgMain")->currentIndex());
    }

    void findNextBeforeFindRunsFindAndReportsOnce()
    {
        choose("Computers", "Name");
        text()->setText(QStringLiteral("ZZZ"));
        // Find Next with no search open runs a Find, and gives one notice when nothing matches.
        findNext();
        QCOMPARE(notices(), QStringList{"No matching records were found"});
        QVERIFY(search->qrySearch->isActive());
        // With no match, the main window's page stays as it was.
        QCOMPARE(page(), QStringLiteral("tabComputers")); // the main window stays as it was
        // Without a kind, Find says what is missing; the next Find Next asks again rather than stepping.
        kinds()->setCurrentIndex(-1);
        Q_EMIT kinds()->activated(-1);
        control<QPushButton>(search, "btnFind")->click();
        // A refused Find leaves no open search, so the next Find Next runs Find again and is
        // refused again.
        QVERIFY(!search->qrySearch->isActive());
        findNext();
        // mid(1) skips the notice from the earlier search.
        QCOMPARE(notices().mid(1),
            (QStringList{"Choose the kind of record to search for.", "Choose the kind of record to search for."}));
    }

    void hostileTextIsOnlyText()
    {
        choose("Vendors", "Organisation");
        // SQL-shaped text matches no organisation, either whole or as a part.
        find("' or 1=1 --", false);
        QCOMPARE(notices(), QStringList{"No matching records were found"});
        find("' or 1=1 --", true);
        QCOMPARE(notices().size(), 2);
        // "%" with partial match finds every vendor with a name, one after another.
        find("%", true);
        // A partial "%" matches all three names; the first match is shown and no notice is given.
        QCOMPARE(notices().size(), 2);
        QCOMPARE(search->qrySearch->rowCount(), 3);
        // "%" typed for the whole name is only a percent sign.
        find("%", false);
        QCOMPARE(notices().last(), QStringLiteral("No matching records were found"));
        // The searches changed no rows.
        QCOMPARE(inventory->count(QStringLiteral("Vendors")), 3);
    }

    void changingTheFormDoesNotChangeTheOpenSearch()
    {
        choose("Vendors", "Notes");
        find("escrow", true);
        // The form changes after the Find, but Find Next keeps stepping through the open search.
        choose("Computers", "Name");
        text()->setText(QStringLiteral("ACC-02"));
        findNext(); // still the vendors' notes
        QCOMPARE(page(), QStringLiteral("tabVendors"));
        QCOMPARE(module->tblVendors->value(QStringLiteral("ID")).toInt(), 3);
        // Cancel hides the window; shown again, Find Next carries on with the same search.
        control<QPushButton>(search, "btnCancel")->click();
        QVERIFY(!search->isVisible());
        // Find Next still runs from the hidden window and reaches the end of the vendors' notes.
        findNext();
        QCOMPARE(notices(), QStringList{"No more matching records were found"});
    }

    void aStatementTheDatabaseRefusesLeavesTheSearchClosed()
    {
        // Renames a column the statement uses, so the database refuses the statement.
        sql("ALTER TABLE SoftwareMedia RENAME COLUMN SerialNo TO Serial");
        choose("Software Media", "Serial Number");
        find("X1", false);
        QCOMPARE((*seam)->errors.size(), 1);
        // The error names the column the database could not find.
        QVERIFY2((*seam)->errors.first().contains(QStringLiteral("SerialNo")), qPrintable((*seam)->errors.first()));
        QVERIFY(!search->qrySearch->isActive());
        // Find Next runs the search again, and so finds once the database takes it.
        findNext();
        // Each Find Next runs the search again and gives another error while the column is
        // missing.
        QCOMPARE((*seam)->errors.size(), 2);
        sql("ALTER TABLE SoftwareMedia RENAME COLUMN Serial TO SerialNo");
        // With the column restored, the search runs and finds no "X1", so it gives a notice and no
        // new error.
        findNext();
        QCOMPARE((*seam)->errors.size(), 2);
        QCOMPARE(notices(), QStringList{"No matching records were found"});
    }

    void aMatchDeletedSinceTheSearchIsSaidToBeGone()
    {
        choose("Vendors", "Notes");
        find("escrow", true);
        // Deletes vendor 3 and refreshes the page's table; the open search still lists vendor 3.
        sql("DELETE FROM Vendors WHERE ID = 3");
        module->tblVendors->refresh();
        findNext();
        QCOMPARE(notices().size(), 1);
        QVERIFY(notices().first().startsWith(QStringLiteral("The vendor found is not listed on the Vendors page")));
        // The notice is given and vendor 1 stays current.
        QCOMPARE(module->tblVendors->value(QStringLiteral("ID")).toInt(), 1);
    }

    void aSparePartDeletedSinceTheSearchIsSaidToBeGone()
    {
        // Adds spare part 5, so "Disk" finds components 2, 3 and 5.
        sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (5, -1, 'Disk 4 TB')");
        choose("Components and Spare Parts", "Description");
        find("Disk", true);
        QCOMPARE(module->qryParts->value(QStringLiteral("ID")).toInt(), 2);
        // Deletes part 5 after the search was opened.
        sql("DELETE FROM Components WHERE ID = 5");
        findNext();
        QCOMPARE(module->tblComponents->value(QStringLiteral("ID")).toInt(), 3);
        findNext();
        // Stepping to the deleted part 5 gives one notice that it is not listed.
        QCOMPARE(notices().size(), 1);
        QVERIFY2(
            notices().first().contains(QStringLiteral("found is not listed on the")), qPrintable(notices().first()));
        findNext();
        // The next click reports the end of the matches.
        QCOMPARE(notices().last(), QStringLiteral("No more matching records were found"));
    }

    void aDateTypedAsTheDateBoxesTakeIt()
    {
        // Gives computer 4 a purchase date to find.
        sql("UPDATE Computers SET \"Purchase Date\" = '2024-03-05' WHERE ID = 4");
        choose("Computers", "Purchase Date");
        // The date is typed in the current locale's short format, so the test holds whatever
        // locale it runs under.
        find(QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat).toUtf8().constData(), false);
        QVERIFY2(notices().isEmpty(), qPrintable(notices().join(u'|')));
        QCOMPARE(module->tblComputers->value(QStringLiteral("ID")).toInt(), 4);
        // A partial year-month text finds the same computer.
        find("2024-03", true);
        QCOMPARE(module->tblComputers->value(QStringLiteral("ID")).toInt(), 4);
        find("March", false);
        QCOMPARE(notices().size(), 1);
        QVERIFY(notices().first().startsWith(QStringLiteral("\"March\" is not a date.")));
        // Exact text that is no date is refused, and no search is left open.
        QVERIFY(!search->qrySearch->isActive());
    }

    void partialMatchAndPlacementAreKept()
    {
        choose("Vendors", "Organisation");
        partial()->setChecked(true);
        search->show();
        control<QPushButton>(search, "btnCancel")->click();
        // A second window, without a parent but on the same module, is expected to take the ticked
        // box and the height left by the first.
        TfrmSearch second(module.get());
        QVERIFY(control<QCheckBox>(&second, "chkPartialOK")->isChecked());
        QCOMPARE(second.height(), search->height());
        QVERIFY(second.minimumWidth() >= 333);
        control<QPushButton>(&second, "btnHelp")->click();
        // Help is expected to be recorded with context 90.
        QCOMPARE((*seam)->helpContexts, QList<int>{90});
    }
};

int main(int argc, char** argv)
{
    TestEnvironment::install(); // settings and data of this run's own
    QApplication app(argc, argv);
    TstFindWindow tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_find_window.moc"
