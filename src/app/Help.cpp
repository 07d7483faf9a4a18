/*
 * Serves HTML help topics by context number. helpTopicPath looks the number up in the help
 * folder's contexts.txt. ShowHelpContext finds or creates the HelpWindow owned by the window
 * asking (the modal dialog in front, else the active window), places a new one beside it with
 * placeBeside, and shows the topic. F1 reaches the same path through HelpKeyFilter, installed on
 * the application by installHelpKey, which takes the number from the focused control or its
 * nearest parent carrying one. While the test recorder is active, requests are only recorded.
 */
#include "app/Help.h"

#include "app/Seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kHelpContextProperty = "helpContext";

// The help window of one window: a window of its own that belongs to the window it helps,
// so it stays usable above a modal dialog and goes when that window goes.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* host) : QWidget(host, Qt::Window)
    {
        // With a host, the host's deletion takes this window with it; without one nothing owns it,
        // so closing deletes it and the static QPointer in ShowHelpContext becomes null.
        if (!host)
            setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("frmHelp"));
        setWindowTitle(QStringLiteral("Quarrin Vozi Help"));
        resize(640, 560);
        browser = new QTextBrowser(this);
        browser->setObjectName(QStringLiteral("txtTopic"));
        browser->setOpenExternalLinks(true);
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* back = new QPushButton(QStringLiteral("&Back"), this);
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        contents->setObjectName(QStringLiteral("btnContents"));
        back->setObjectName(QStringLiteral("btnBack"));
        close->setObjectName(QStringLiteral("btnClose"));
        // Contents is looked up in contexts.txt like any other context number.
        connect(contents, &QPushButton::clicked, this, [this] { showContext(130); });
        connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
        // Back is enabled only while the browser has history; it starts disabled below because no
        // page has been shown yet.
        connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        back->setEnabled(false);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addStretch();
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser);
    }

    void showContext(int context)
    {
        const QString path = helpTopicPath(context);
        // An unmapped number and a mapped file that does not exist both give an explanatory page
        // rather than an empty browser.
        if (path.isEmpty() || !QFile::exists(path)) {
            browser->setHtml(QStringLiteral("<h2>Help topic not found</h2><p>There is no help topic for context "
                                            "number %1 in <code>%2</code>. The help files may be missing; they "
                                            "are installed in the folder <code>help</code> beside the program.</p>")
                                 .arg(context)
                                 .arg(helpFile().toHtmlEscaped()));
        } else {
            // The topic's folder becomes the search path so relative links and images in the topic
            // resolve beside it.
            browser->setSearchPaths({QFileInfo(path).absolutePath()});
            browser->setSource(QUrl::fromLocalFile(path));
        }
        // Show, raise and activate, so a window already open behind others comes to the front with
        // the new topic.
        show();
        raise();
        activateWindow();
    }

    QTextBrowser* browser;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only a bare Escape closes; other keys take the normal path.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
            close();
        else
            QWidget::keyPressEvent(event);
    }
};

// Places a new help window beside the window it helps: to its right where the screen has
// room, else to its left, else over its right-hand side.
void placeBeside(QWidget* help, const QWidget* host)
{
    // Without a host the window keeps its default position.
    if (!host)
        return;
    const QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = host->frameGeometry();
    // On the wider free side of the window, narrowed to fit it when it is reasonably wide.
    const int right = area.right() - frame.right();
    const int left = frame.left() - area.left();
    constexpr int kNarrowest = 380;
    constexpr int kFrame = 40; // room for the window's frame and title, not known before it is shown
    // Bounded by the screen less kFrame on each axis, so a large window never overflows the
    // available area.
    QSize size = help->size().boundedTo(area.size() - QSize(kFrame, kFrame));
    const int room = std::max(left, right);
    // The width is narrowed only when the wider side has at least kNarrowest pixels; otherwise the
    // overlapping placement below is used.
    if (room >= kNarrowest)
        size.setWidth(std::min(size.width(), room - 8)); // the frame takes a little too
    help->resize(size);
    // Example: area 1920x1040 at 0,0, host frame x 100..899, top 500, help 640x560. right = 1020,
    // left = 100, room 1020, width min(640, 1012) = 640, x = 900; y = clamp(500, 0, 1040-560-40 =
    // 440) = 440.
    int x = right >= left ? frame.right() + 1 : frame.left() - size.width();
    // With neither side wide enough, the window is pushed against the screen's right edge, over
    // the host's right side.
    if (room < kNarrowest)
        x = std::max(area.left(), area.right() + 1 - size.width());
    // The upper bound leaves kFrame pixels for the title bar; the max keeps that bound at or below
    // the top edge when the window is taller than the free height.
    const int y = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height() - kFrame));
    help->move(x, y);
}

// The window a help request is for: the modal dialog in front, else the active window.
QWidget* helpHost()
{
    // The modal dialog comes first because the window behind it takes no input; its own help
    // window stays usable above it.
    QWidget* host = QApplication::activeModalWidget();
    if (!host)
        host = QApplication::activeWindow();
    // A request made from inside a help window goes to the window it helps, so that help window is
    // reused instead of nesting one in another.
    if (host && host->objectName() == QLatin1String("frmHelp"))
        host = host->parentWidget();
    return host ? host->window() : nullptr;
}

class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application-wide filter sees events for all objects, so only F1 on widgets is taken.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
            watched->isWidgetType()) {
            QWidget* focus = QApplication::focusWidget();
            // The focused widget is preferred, as it may differ from the object that received the
            // key; the receiver is the fallback.
            const int context = helpContextOf(focus ? focus : static_cast<QWidget*>(watched));
            // With no context on the control or any parent, the key goes on to normal handling.
            if (context > 0) {
                ShowHelpContext(context);
                // Consumed, so the widget does not also handle F1.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString helpTopicPath(int context)
{
    // The help location is treated as a folder; contexts.txt and the topic files are both resolved
    // inside it.
    const QDir folder(helpFile());
    QFile map(folder.filePath(QStringLiteral("contexts.txt")));
    // Without a readable map every number is unmapped.
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&map);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank lines and lines starting with '#' are skipped.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype space = line.indexOf(u' ');
        // The number is the text before the first space, e.g. "12 start.html" maps 12 to
        // start.html in the help folder; the first matching line wins, and later duplicates are
        // ignored.
        if (space > 0 && line.left(space).toInt() == context)
            return folder.filePath(line.mid(space + 1).trimmed());
    }
    return {};
}

void ShowHelpContext(int context)
{
    seams::Recorder& seam = seams::recorder();
    // In test mode the number is recorded and no window is made.
    if (seam.active) {
        seam.helpContexts << context;
        return;
    }
    // One help window per window helped; one more for requests made with no window open.
    static QPointer<HelpWindow> unowned;
    QWidget* host = helpHost();
    // Only a direct child named frmHelp counts, so a help window owned by a child dialog is never
    // reused for its parent.
    HelpWindow* window =
        host ? host->findChild<HelpWindow*>(QStringLiteral("frmHelp"), Qt::FindDirectChildrenOnly) : unowned.data();
    if (!window) {
        // The static unowned pointer is set only for a host-less window, so later host-less
        // requests reuse it until it is closed.
        window = new HelpWindow(host);
        // Placement happens only on creation; a reused window stays where the user moved it.
        placeBeside(window, host);
        if (!host)
            unowned = window;
    }
    window->showContext(context);
}

void setHelpContext(QWidget* control, int context)
{
    control->setProperty(kHelpContextProperty, context);
}

int helpContextOf(const QWidget* control)
{
    // Walks from the control up through its parents; the nearest positive number wins, so a
    // context set on a dialog covers all its controls without their own.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QVariant context = w->property(kHelpContextProperty);
        // Zero, negative and non-numeric values count as unset, and the walk goes on upwards.
        if (context.isValid() && context.toInt() > 0)
            return context.toInt();
    }
    return 0;
}

void installHelpKey()
{
    // Guard so repeated calls install a single filter; it is parented to the application and lives
    // as long as it.
    static HelpKeyFilter* filter = nullptr;
    if (!filter) {
        filter = new HelpKeyFilter(qApp);
        qApp->installEventFilter(filter);
    }
}
