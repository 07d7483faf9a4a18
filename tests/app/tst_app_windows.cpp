/*
 * Qt Test cases for the notice and error boxes, the error guard, the splash and about windows,
 * window placement, the help topics and window, the termination signal and the F1 key. Modal calls
 * are driven by a zero-delay timer queued before the call: it fires inside the call's modal loop,
 * waits for the active modal widget, inspects it and closes it. Tests holding a
 * seams::ScopedRecorder do not check real boxes. They check the notices, errors and help contexts
 * it records, and the answers it gives. main installs the test environment and creates
 * GuardedApplication before any test runs.
 */
#include "Controls.h"
#include "TestEnvironment.h"
#include "app/FormPlacement.h"
#include "app/GuardedApplication.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "app/TfrmAbout.h"
#include "app/TfrmSplash.h"
#include "core/AppError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <csignal>

#include <functional>

namespace {

// Throws `error`; a call the compiler cannot tell ends the handler.
template <typename Error> void throwError(const Error& error)
{
    throw error;
}

// Runs `action` on the message box that the next modal call opens.
void onNextMessageBox(std::function<void(QMessageBox*)> action)
{
    // The timer fires only once the event loop runs, which is inside the modal call that follows.
    // action is captured by value because this function returns before the timer fires.
    QTimer::singleShot(0, [action] {
        QMessageBox* box = nullptr;
        // QTRY_VERIFY keeps processing events until the box is the active modal widget, or until
        // it times out.
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr);
        action(box);
    });
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList texts;
    // The '&' mnemonic markers are removed and the list is sorted, so the comparison ignores both
    // accelerators and button order.
    for (QAbstractButton* button : box->buttons())
        texts << button->text().remove(u'&');
    texts.sort();
    return texts;
}

} // namespace

class TstAppWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Settings are cleared once before all tests, so the placement test starts with no stored
    // geometry and sees the first-start centring.
    void initTestCase() { TestEnvironment::clearSettings(); }

    void plainNoticeIsTitledAndAlwaysReturnsOk_data()
    {
        QTest::addColumn<bool>("closeInsteadOfOk");
        QTest::newRow("OK clicked") << false;
        QTest::newRow("closed") << true;
    }
    void plainNoticeIsTitledAndAlwaysReturnsOk()
    {
        QFETCH(bool, closeInsteadOfOk);
        QString title, text;
        QStringList buttons;
        onNextMessageBox([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            buttons = buttonTexts(box);
            if (closeInsteadOfOk)
                box->close();
            else
                box->button(QMessageBox::Ok)->click();
        });
        // Whether the notice is closed with OK or with the close box, a plain notice returns 1.
        QCOMPARE(ShowNotice(QStringLiteral("Saved."), false), 1);
        QCOMPARE(title, QStringLiteral("Quarrin Vozi"));
        QCOMPARE(text, QStringLiteral("Saved."));
        QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    }

    void okCancelNoticeReturnsTheChoice_data()
    {
        QTest::addColumn<int>("how"); // 0 OK, 1 Cancel, 2 close box, 3 Escape
        QTest::addColumn<int>("expected");
        QTest::newRow("OK") << 0 << 1;
        QTest::newRow("Cancel") << 1 << 2;
        QTest::newRow("closed") << 2 << 2;
        QTest::newRow("Escape") << 3 << 2;
    }
    void okCancelNoticeReturnsTheChoice()
    {
        QFETCH(int, how);
        QFETCH(int, expected);
        QString title = QStringLiteral("unset");
        QStringList buttons;
        onNextMessageBox([&](QMessageBox* box) {
            title = box->windowTitle();
            buttons = buttonTexts(box);
            switch (how) {
            case 0:
                box->button(QMessageBox::Ok)->click();
                break;
            case 1:
                box->button(QMessageBox::Cancel)->click();
                break;
            case 2:
                box->close();
                break;
            default:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            }
        });
        // Cancel, the close box and Escape all give 2, and OK gives 1. A question box has an empty
        // title, unlike the plain notice checked above.
        QCOMPARE(ShowNotice(QStringLiteral("Delete it?"), true), expected);
        QCOMPARE(title, QString());
        QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
    }

    void noticeSeamAnswersAndRecords()
    {
        seams::ScopedRecorder seam;
        // Answers are queued in order. A plain notice takes none and returns 1. The first question
        // gets 2, the second gets 1, and the fourth finds the queue empty and gets 1. All four
        // texts are recorded.
        seam.answerNextNotice(2);
        seam.answerNextNotice(1);
        QCOMPARE(ShowNotice(QStringLiteral("plain"), false), 1);
        QCOMPARE(ShowNotice(QStringLiteral("first question"), true), 2);
        QCOMPARE(ShowNotice(QStringLiteral("second question"), true), 1);
        QCOMPARE(ShowNotice(QStringLiteral("unanswered question"), true), 1);
        QCOMPARE(seam->notices,
            (QStringList{QStringLiteral("plain"), QStringLiteral("first question"), QStringLiteral("second question"),
                QStringLiteral("unanswered question")}));
    }

    void guardShowsEveryKindOfErrorAndStopsTheHandler()
    {
        seams::ScopedRecorder seam;
        // Each handler runs up to the call that fails, and no further.
        QStringList steps;
        // guarded catches what the handler throws and records a message. AppError gives its
        // message, std::runtime_error gives its what() text, and an int gives a generic text. The
        // step after each throw never runs, but the next guarded call does.
        guarded([&] {
            steps << QStringLiteral("lock");
            throwError(AppError(QStringLiteral("Vendor is locked by another user.")));
            steps << QStringLiteral("after the locked vendor");
        });
        guarded([&] {
            throwError(std::runtime_error("disk full"));
            steps << QStringLiteral("after the full disk");
        });
        guarded([&] {
            throwError(42);
            steps << QStringLiteral("after the odd error");
        });
        guarded([&] { steps << QStringLiteral("fine"); });
        QCOMPARE(steps, (QStringList{QStringLiteral("lock"), QStringLiteral("fine")}));
        QCOMPARE(seam->errors,
            (QStringList{QStringLiteral("Vendor is locked by another user."), QStringLiteral("disk full"),
                QStringLiteral("An unexpected error occurred.")}));
    }

    void errorBoxIsCritical()
    {
        // The icon starts as NoIcon, so the check fails if no box was opened.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        onNextMessageBox([&](QMessageBox* box) {
            icon = box->icon();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // The call blocks until the queued action clicks OK.
        ShowErrorBox(QStringLiteral("Could not open the inventory database."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(text, QStringLiteral("Could not open the inventory database."));
    }

    void splashShowsTheVersionAndFreesItselfWhenClosed()
    {
        // QPointer goes null when the splash is deleted, which lets the end of the test see that
        // closing it freed it.
        QPointer<TfrmSplash> splash = new TfrmSplash;
        QCOMPARE(splash->size(), QSize(462, 186));
        QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(control<QLabel>(splash, "labVersion")->text(), QStringLiteral("Quarrin\r\nVozi Version 1.0"));
        QCOMPARE(control<QLabel>(splash, "labVersion")->geometry(), QRect(16, 87, 433, 42));
        QCOMPARE(control<QLabel>(splash, "labVersion")->font().pixelSize(), 13);
        QVERIFY(control<QLabel>(splash, "labVersion")->font().bold());
        QCOMPARE(control<QLabel>(splash, "labLoading")->text(), QStringLiteral("Loading..."));
        QVERIFY(control<QLabel>(splash, "labLoading")->font().bold());
        QVERIFY(!control<QLabel>(splash, "imgPicture")->pixmap().isNull());
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        // Geometry is read once the window is exposed, when its layout has placed the label.
        const QRect loading = control<QLabel>(splash, "labLoading")->geometry();
        QVERIFY(loading.right() > 440 && loading.bottom() > 170); // in the bottom-right corner
        splash->close();
        // The check is retried because the deletion need not happen at once.
        QTRY_VERIFY(splash.isNull());
    }

    void aboutShowsTheVersionAndClosesWithOk()
    {
        bool checked = false;
        // The timer is queued before ShowAbout, which blocks in the dialog's modal loop, so the
        // lambda runs inside it.
        QTimer::singleShot(0, [&] {
            TfrmAbout* about = nullptr;
            QTRY_VERIFY((about = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget())) != nullptr);
            QCOMPARE(about->size(), QSize(462, 186));
            QCOMPARE(control<QLabel>(about, "labVersion")->text(), QStringLiteral("Quarrin\r\nVozi Version 1.0"));
            QCOMPARE(control<QPushButton>(about, "btnOK")->size(), QSize(71, 30));
            QVERIFY(!control<QPushButton>(about, "btnOK")->isFlat()); // it looks like a button
            QVERIFY(control<QPushButton>(about, "btnOK")->font().bold());
            QVERIFY(control<QPushButton>(about, "btnOK")->geometry().right() > 440 &&
                control<QPushButton>(about, "btnOK")->geometry().bottom() > 170);
            checked = true;
            control<QPushButton>(about, "btnOK")->click();
        });
        ShowAbout(nullptr);
        QVERIFY(checked);
        // Once ShowAbout returns, no TfrmAbout is left among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TfrmAbout*>(w));
    }

    void placementRestoresGeometryControlSizesAndChecks()
    {
        // The same window is built twice. The second build reads what the first saved under the
        // "PlacementTest" group.
        auto makeWindow = [](QMainWindow& window, QSplitter*& splitter, QWidget*& grid, QCheckBox*& check) {
            splitter = new QSplitter(&window);
            grid = new QWidget;
            grid->setObjectName(QStringLiteral("grdVendor"));
            splitter->addWidget(grid);
            splitter->addWidget(new QWidget);
            check = new QCheckBox(QStringLiteral("Partial match OK"), splitter);
            check->setObjectName(QStringLiteral("chkPartialOK"));
            splitter->addWidget(check);
            window.setCentralWidget(splitter);
            auto* placement = new FormPlacement(&window, QStringLiteral("PlacementTest"));
            placement->keepWidth(grid);
            placement->keepChecked(check);
        };
        {
            QMainWindow window;
            QSplitter* splitter;
            QWidget* grid;
            QCheckBox* check;
            makeWindow(window, splitter, grid, check);
            window.resize(700, 500);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // First start: centred on the screen.
            const QPoint screenCentre = window.screen()->availableGeometry().center();
            // A tolerance of 2 pixels allows for rounding when the frame is centred.
            QVERIFY((window.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
            window.setGeometry(40, 60, 720, 530);
            const QList<int> sizes = splitter->sizes();
            // The first pane is set to 230, and the second takes the rest of the two panes'
            // combined size, so the total is unchanged. For example, sizes 300 and 300 become 230
            // and 370.
            splitter->setSizes({230, sizes[0] + sizes[1] - 230, sizes[2]});
            check->setChecked(true);
            // Polled, because new splitter sizes reach the grid through the layout.
            QTRY_COMPARE(grid->width(), 230);
            // Closing the window is what the saved value checked below depends on.
            window.close();
        }
        QSettings settings(
            QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Talvork"), QStringLiteral("Quarrin Vozi"));
        // The key is the placement name, then a slash, then the object name of the widget whose
        // width is kept.
        QCOMPARE(settings.value(QStringLiteral("PlacementTest/grdVendor")).toInt(), 230);
        {
            QMainWindow window;
            QSplitter* splitter;
            QWidget* grid;
            QCheckBox* check;
            makeWindow(window, splitter, grid, check);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The second window is never resized, so the exact geometry must come from the stored
            // placement.
            QCOMPARE(window.geometry(), QRect(40, 60, 720, 530));
            QTRY_COMPARE(grid->width(), 230);
            QVERIFY(check->isChecked());
        }
    }

    void everyContextNumberHasAHelpfulTopic()
    {
        setHelpFile(QStringLiteral(HELP_SOURCE_DIR));
        // Every number the topic list names, each named once, opens a topic worth reading.
        QFile list(QStringLiteral(HELP_SOURCE_DIR "/contexts.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        QSet<int> contexts;
        // Blank lines and lines starting with '#' are skipped. The context number is the first
        // space-separated word.
        for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n')) {
            if (line.trimmed().isEmpty() || line.startsWith(u'#'))
                continue;
            bool number = false;
            const int context = line.section(u' ', 0, 0).toInt(&number);
            QVERIFY2(number, qPrintable(line));
            QVERIFY2(!contexts.contains(context), qPrintable(QStringLiteral("%1 is named twice").arg(context)));
            contexts.insert(context);
        }
        // The numbers the windows use are among them.
        for (int context : {10, 11, 12, 13, 14, 17, 20, 30, 37, 40, 60, 70, 80, 90, 120, 130, 150, 170, 180, 190, 200})
            QVERIFY2(contexts.contains(context), qPrintable(QString::number(context)));
        for (int context : contexts) {
            const QString path = helpTopicPath(context);
            QVERIFY2(!path.isEmpty(), qPrintable(QStringLiteral("no topic for %1").arg(context)));
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QString html = QString::fromUtf8(file.readAll());
            QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(path));
            QTextDocument document;
            document.setHtml(html);
            // simplified() collapses runs of whitespace before the length check, so a topic with
            // fewer than 201 readable characters fails.
            QVERIFY2(document.toPlainText().simplified().size() > 200, qPrintable(path));
        }
        // A number not in the list gives an empty path.
        QVERIFY(helpTopicPath(9999).isEmpty());
    }

    void helpWindowOpensTheTopicOfANumber()
    {
        setHelpFile(QStringLiteral(HELP_SOURCE_DIR));
        ShowHelpContext(80);
        QTextBrowser* browser = nullptr;
        // The help window may be a top-level widget rather than a child of the application object.
        // The lambda searches every top-level widget for it.
        QTRY_VERIFY((browser = qApp->findChild<QTextBrowser*>(QStringLiteral("txtTopic"))) != nullptr || [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((browser = w->findChild<QTextBrowser*>(QStringLiteral("txtTopic"))))
                    return true;
            return false;
        }());
        QVERIFY(browser->window()->isVisible());
        QVERIFY(browser->source().toLocalFile().endsWith(QStringLiteral("new-vendor.html")));
        QVERIFY(browser->document()->toPlainText().contains(QStringLiteral("Organisation")));

        // An unknown number and a missing help folder each show their own message in the same
        // browser.
        ShowHelpContext(4242);
        QVERIFY(browser->document()->toPlainText().contains(QStringLiteral("Help topic not found")));

        setHelpFile(TestEnvironment::root() + QStringLiteral("/no-help-here"));
        ShowHelpContext(130);
        QVERIFY(browser->document()->toPlainText().contains(QStringLiteral("help files may be missing")));
        browser->window()->close();
    }

    void helpFromAModalDialogIsUsableBesideIt()
    {
        setHelpFile(QStringLiteral(HELP_SOURCE_DIR));
        QDialog dialog;
        dialog.setGeometry(0, 0, 150, 150);
        bool checked = false;
        QTimer::singleShot(0, &dialog, [&] {
            // The guard rejects the dialog however the lambda exits, including an early return
            // from a failed check, so exec() always returns.
            const auto done = qScopeGuard([&] { dialog.reject(); });
            QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
            ShowHelpContext(80);
            auto* help = dialog.findChild<QWidget*>(QStringLiteral("frmHelp"));
            QVERIFY(help && help->isVisible());
            QVERIFY(help->isWindow());
            // The dialog sits at the top left and is only 150 wide, which leaves room for help to
            // open on its right.
            QVERIFY2(help->x() > dialog.frameGeometry().right(), "beside the dialog, not over it");
            QVERIFY(QTest::qWaitForWindowExposed(help));
            // Clicks reach it while the dialog is modal, and Esc closes it.
            QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
            QVERIFY(!help->isVisible());
            ShowHelpContext(80);
            // Asking for help again reuses the hidden window instead of creating a second one.
            QCOMPARE(dialog.findChildren<QWidget*>(QStringLiteral("frmHelp")).size(), 1);
            QVERIFY(help->isVisible());
            QTest::keyClick(help->findChild<QTextBrowser*>(QStringLiteral("txtTopic")), Qt::Key_Escape);
            QVERIFY(!help->isVisible());
            checked = true;
        });
        dialog.exec();
        QVERIFY(checked);
    }

    void anErrorEscapingAnEventIsShownInsteadOfEndingTheProgram()
    {
        seams::ScopedRecorder seam;
        struct Thrower : QObject {
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::User)
                    throw AppError(QStringLiteral("The list could not be read."));
                return QObject::event(e);
            }
        } thrower;
        // Three throwing events are posted. The error list is polled until it holds the single
        // expected message.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(seam->errors, QStringList{QStringLiteral("The list could not be read.")}); // once, not three times
    }

    void aTerminationSignalClosesTheWindowAsExitDoes()
    {
        QWidget window;
        bool closed = false;
        struct Watch : QObject {
            bool* flag;
            explicit Watch(bool* f) : flag(f) { }
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Close)
                    *flag = true;
                // Returning false lets the Close event go on to the window. The filter only notes
                // that it arrived.
                return false;
            }
        } watch(&closed);
        window.installEventFilter(&watch);
        window.show();
        // The handler is installed just before SIGTERM is raised in this process. The close
        // arrives through the event loop, hence the polling.
        closeOnTerminationSignals(&window);
        ::raise(SIGTERM); // without the handler this would end the test program
        QTRY_VERIFY(closed);
        QVERIFY(!window.isVisible());
    }

    void f1ShowsTheFocusedControlsTopic()
    {
        seams::ScopedRecorder seam;
        installHelpKey();
        QWidget window;
        setHelpContext(&window, 17);
        auto* withOwn = new QLineEdit(&window);
        // withOwn has context 12. inherits has none, so F1 there falls back to the window's 17.
        // The recorder keeps the contexts instead of opening help.
        setHelpContext(withOwn, 12);
        auto* inherits = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        withOwn->setFocus();
        QTest::keyClick(withOwn, Qt::Key_F1);
        inherits->setFocus();
        QTest::keyClick(inherits, Qt::Key_F1);
        QCOMPARE(seam->helpContexts, (QList<int>{12, 17}));
    }
};

int main(int argc, char** argv)
{
    // The environment is installed before the application object is constructed, and every test
    // runs under GuardedApplication.
    TestEnvironment::install();
    GuardedApplication app(argc, argv);
    TstAppWindows tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_app_windows.moc"
