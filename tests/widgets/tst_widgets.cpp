/*
 * Qt Test cases pin down how DateBox and VendorBox read, commit and report values. Each private
 * slot not ending in _data is one test, and a _data slot supplies the rows its namesake reads with
 * QFETCH. QSignalSpy counts the signals each box emits. main installs the test environment, builds
 * the QApplication and hands this object to QTest::qExec.
 */
#include "TestEnvironment.h"
#include "widgets/DateBox.h"
#include "widgets/VendorBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TstWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins down the round trip: the display format shows four year digits, and a new box is empty
    // with an invalid date. setDate writes text holding the year, date() reads the same day back,
    // and clear() empties the box again.
    void dateBoxShowsFourDigitYearsAndReadsBack()
    {
        QVERIFY(DateBox::displayFormat().contains(QStringLiteral("yyyy")));
        DateBox box;
        QVERIFY(box.isEmpty());
        QVERIFY(!box.date().isValid());
        box.setDate(QDate(1999, 12, 31));
        QVERIFY(box.lineEdit()->text().contains(QStringLiteral("1999")));
        QCOMPARE(box.date(), QDate(1999, 12, 31));
        box.clear();
        QVERIFY(box.isEmpty());
    }

    // Rows of texts that must count as no date: nothing at all, the mask's bare separators, and
    // spaces alone.
    void dateBoxBlankTextsMeanNoDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank mask") << QStringLiteral("  /  /    ");
        QTest::newRow("spaces") << QStringLiteral("   ");
    }
    // A box that held a date is overwritten with blank text. isEmpty must then hold, and
    // parsedDate must return a value that is an invalid QDate. That tells blank text apart from
    // unreadable text, for which parsedDate returns no value at all.
    void dateBoxBlankTextsMeanNoDate()
    {
        QFETCH(QString, text);
        DateBox box;
        box.setDate(QDate(2024, 5, 6));
        box.lineEdit()->setText(text);
        QVERIFY(box.isEmpty());
        QVERIFY(box.parsedDate().has_value());
        QVERIFY(!box.parsedDate()->isValid());
    }

    // editingFinished is emitted by hand to commit the typed text. Readable text emits dateChanged
    // once with the day. Unreadable text emits invalidDate instead and leaves parsedDate and
    // date() without a date.
    void dateBoxCommitsTypedDatesAndReportsBadOnes()
    {
        DateBox box;
        QSignalSpy changed(&box, &DateBox::dateChanged);
        QSignalSpy invalid(&box, &DateBox::invalidDate);
        box.lineEdit()->setText(DateBox::textFor(QDate(2026, 2, 28)));
        Q_EMIT box.lineEdit()->editingFinished();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDate(), QDate(2026, 2, 28));
        box.lineEdit()->setText(QStringLiteral("31 Febtember"));
        Q_EMIT box.lineEdit()->editingFinished();
        QCOMPARE(invalid.count(), 1);
        QVERIFY(!box.parsedDate().has_value());
        QVERIFY(!box.date().isValid());
    }

    // Two-digit years fall in 1950..2049, so 49 is read as 2049 and 50 as 1950. Day and month
    // order comes from the locale: 1/2/26 is 2 January in en_US but 1 February in en_GB. ISO text
    // is read in any locale, while a three-digit year or a missing field gives no date.
    void dateBoxReadsDatesInTheLocalesOrder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: not a date
        const QDate none;
        QTest::newRow("us two-digit year is this century") << "en_US" << "1/2/26" << QDate(2026, 1, 2);
        QTest::newRow("us 49 is 2049") << "en_US" << "12/31/49" << QDate(2049, 12, 31);
        QTest::newRow("us 50 is 1950") << "en_US" << "1/1/50" << QDate(1950, 1, 1);
        QTest::newRow("us four digits") << "en_US" << "2/1/1926" << QDate(1926, 2, 1);
        QTest::newRow("uk day first") << "en_GB" << "1/2/26" << QDate(2026, 2, 1);
        QTest::newRow("german dots") << "de_DE" << "1.2.26" << QDate(2026, 2, 1);
        QTest::newRow("month name") << "C" << "27 Feb 2025" << QDate(2025, 2, 27);
        QTest::newRow("month name, short year") << "C" << "3 mar 26" << QDate(2026, 3, 3);
        QTest::newRow("iso anywhere") << "de_DE" << "2026-07-01" << QDate(2026, 7, 1);
        QTest::newRow("no such day") << "C" << "31 Feb 2024" << none;
        QTest::newRow("three-digit year") << "en_US" << "1/2/202" << none;
        QTest::newRow("two numbers") << "en_US" << "1/2" << none;
        QTest::newRow("words") << "C" << "next tuesday" << none;
    }
    // parse is static and takes the locale, so no box is involved; an invalid expected date means
    // parse must return an empty optional.
    void dateBoxReadsDatesInTheLocalesOrder()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const std::optional<QDate> parsed = DateBox::parse(text, QLocale(locale));
        if (expected.isValid()) {
            QVERIFY(parsed.has_value());
            QCOMPARE(*parsed, expected);
        } else {
            QVERIFY(!parsed.has_value());
        }
    }

    // Only setDefaultToday(true) fills in today's date; a plain box stays empty.
    void dateBoxDefaultsToTodayOnlyWhenAsked()
    {
        DateBox plain;
        QVERIFY(plain.isEmpty());
        DateBox today;
        today.setDefaultToday(true);
        QCOMPARE(today.date(), QDate::currentDate());
    }

    // The calendar button opens a popup, and emitting the calendar's clicked signal must set the
    // date and emit dateChanged once. The clear button carries the tooltip given to setClearButton
    // and clears the box with a second dateChanged. Once the box is read-only, the button changes
    // nothing.
    void dateBoxCalendarAndClearButton()
    {
        DateBox box;
        box.setClearButton(true, QStringLiteral("Clear Service Schedule"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy changed(&box, &DateBox::dateChanged);
        QTest::mouseClick(box.findChild<QToolButton*>(QStringLiteral("btnCalendar")), Qt::LeftButton);
        QCalendarWidget* calendar = nullptr;
        // The popup may not be active right after the click, so QTRY_VERIFY polls until a popup
        // holding a QCalendarWidget appears.
        QTRY_VERIFY((calendar = QApplication::activePopupWidget()
                            ? QApplication::activePopupWidget()->findChild<QCalendarWidget*>()
                            : nullptr) != nullptr);
        Q_EMIT calendar->clicked(QDate(2030, 7, 1));
        QCOMPARE(box.date(), QDate(2030, 7, 1));
        QCOMPARE(changed.count(), 1);
        auto* clear = box.findChild<QToolButton*>(QStringLiteral("btnClear"));
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear Service Schedule"));
        clear->click();
        QVERIFY(box.isEmpty());
        QCOMPARE(changed.count(), 2);
        box.setReadOnly(true);
        clear->click();
        QCOMPARE(changed.count(), 2);
    }

    // Closing a window destroys its boxes, taking the focus from the one being typed in:
    // nothing typed there is committed or reported then, by a box that is half gone.
    void dateBoxDestroyedWhileTypedInCommitsNothing()
    {
        // Made on the heap so it can be deleted while its line edit still has focus; keyClicks
        // types a valid date without finishing the edit.
        auto* box = new DateBox;
        QSignalSpy changed(box, &DateBox::dateChanged);
        QSignalSpy invalid(box, &DateBox::invalidDate);
        box->show();
        QVERIFY(QTest::qWaitForWindowActive(box));
        box->lineEdit()->setFocus();
        QVERIFY(box->lineEdit()->hasFocus());
        QTest::keyClicks(box->lineEdit(), DateBox::textFor(QDate(2026, 2, 28)));
        delete box;
        QCOMPARE(changed.count(), 0);
        QCOMPARE(invalid.count(), 0);
    }

    // -1 stands for no vendor, both for an empty box and for a key the list lacks.
    void vendorBoxYieldsKeysAndMinusOneForNone()
    {
        VendorBox box;
        box.setVendors({{4, QStringLiteral("Beacon IT")}, {9, QStringLiteral("Harbour Systems")}});
        QCOMPARE(box.vendorId(), -1);
        box.setVendorId(9);
        QCOMPARE(box.currentText(), QStringLiteral("Harbour Systems"));
        QCOMPARE(box.vendorId(), 9);
        box.setVendorId(77); // no vendor with that key: shown empty
        QCOMPARE(box.currentText(), QString());
        QCOMPARE(box.vendorId(), -1);
        // A reload keeps the chosen vendor.
        box.setVendorId(4);
        box.setVendors({{1, QStringLiteral("Acme")}, {4, QStringLiteral("Beacon IT")}});
        QCOMPARE(box.vendorId(), 4);
        // A vendor set before the list holds it (a page bound before its list was read, or a
        // vendor another user has just added) appears once the list is filled.
        VendorBox early;
        early.setVendorId(9);
        QCOMPARE(early.vendorId(), -1);
        early.setVendors({{4, QStringLiteral("Beacon IT")}, {9, QStringLiteral("Harbour Systems")}});
        QCOMPARE(early.currentText(), QStringLiteral("Harbour Systems"));
        QCOMPARE(early.vendorId(), 9);
        // Emptied by the user, it stays empty through a reload.
        early.setCurrentIndex(-1);
        early.setEditText(QString());
        // commitTyped must accept the emptied text; after that, a reload that holds vendor 9 still
        // leaves the box empty.
        QVERIFY(early.commitTyped());
        early.setVendors({{9, QStringLiteral("Harbour Systems")}});
        QCOMPARE(early.vendorId(), -1);
    }

    // Typed text is matched to a vendor's name regardless of case. A match emits vendorChosen with
    // its key, and unknown text emits nothing and leaves no vendor. Cleared text emits
    // vendorChosen with -1.
    void vendorBoxTypingFindsAVendorIgnoringCase()
    {
        VendorBox box;
        box.setVendors({{4, QStringLiteral("Beacon IT")}, {9, QStringLiteral("Harbour Systems")}});
        QSignalSpy chosen(&box, &VendorBox::vendorChosen);
        box.lineEdit()->setText(QStringLiteral("harbour systems"));
        Q_EMIT box.lineEdit()->editingFinished();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 9);
        QCOMPARE(box.vendorId(), 9);
        box.lineEdit()->setText(QStringLiteral("Nobody"));
        Q_EMIT box.lineEdit()->editingFinished();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(box.vendorId(), -1);
        box.lineEdit()->clear();
        Q_EMIT box.lineEdit()->editingFinished();
        QCOMPARE(chosen.last().at(0).toInt(), -1);
    }

    // With typing off the box is not editable, so a vendor comes only from the list; activated is
    // emitted by hand, as a user's pick would be.
    void vendorBoxWithoutTypingOnlyOffersItsList()
    {
        VendorBox box;
        box.setAcceptsTyping(false);
        box.setVendors({{4, QStringLiteral("Beacon IT")}});
        QVERIFY(!box.isEditable());
        QSignalSpy chosen(&box, &VendorBox::vendorChosen);
        box.setCurrentIndex(0);
        Q_EMIT box.activated(0);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(box.vendorId(), 4);
    }
};

// TestEnvironment::install runs before the QApplication is constructed; qExec runs every test slot
// and returns nonzero if any fails.
int main(int argc, char** argv)
{
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstWidgets tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_widgets.moc"
