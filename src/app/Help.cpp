#include "app/Help.h"

#include "app/Seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const kHelpContextProperty = "helpContext";

// The help window: one per program, reused for every request.
class HelpWindow : public QWidget {
public:
    HelpWindow() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("frmHelp"));
        setWindowTitle(QStringLiteral("Quarrin Vozi Help"));
        resize(640, 560);
        browser = new QTextBrowser(this);
        browser->setObjectName(QStringLiteral("txtTopic"));
        browser->setOpenExternalLinks(true);
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* back = new QPushButton(QStringLiteral("&Back"), this);
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        connect(contents, &QPushButton::clicked, this, [this] { showContext(130); });
        connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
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
        if (path.isEmpty() || !QFile::exists(path)) {
            browser->setHtml(QStringLiteral("<h2>Help topic not found</h2><p>There is no help topic for context "
                                            "number %1 in <code>%2</code>. The help files may be missing; they "
                                            "are installed in the folder <code>help</code> beside the program.</p>")
                                 .arg(context)
                                 .arg(helpFile().toHtmlEscaped()));
        } else {
            browser->setSearchPaths({QFileInfo(path).absolutePath()});
            browser->setSource(QUrl::fromLocalFile(path));
        }
        show();
        raise();
        activateWindow();
    }

    QTextBrowser* browser;
};

QPointer<HelpWindow>& helpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
            watched->isWidgetType()) {
            QWidget* focus = QApplication::focusWidget();
            const int context = helpContextOf(focus ? focus : static_cast<QWidget*>(watched));
            if (context > 0) {
                ShowHelpContext(context);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString helpTopicPath(int context)
{
    const QDir folder(helpFile());
    QFile map(folder.filePath(QStringLiteral("contexts.txt")));
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&map);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype space = line.indexOf(u' ');
        if (space > 0 && line.left(space).toInt() == context)
            return folder.filePath(line.mid(space + 1).trimmed());
    }
    return {};
}

void ShowHelpContext(int context)
{
    seams::Recorder& seam = seams::recorder();
    if (seam.active) {
        seam.helpContexts << context;
        return;
    }
    if (!helpWindow())
        helpWindow() = new HelpWindow;
    helpWindow()->showContext(context);
}

void setHelpContext(QWidget* control, int context)
{
    control->setProperty(kHelpContextProperty, context);
}

int helpContextOf(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QVariant context = w->property(kHelpContextProperty);
        if (context.isValid() && context.toInt() > 0)
            return context.toInt();
    }
    return 0;
}

void installHelpKey()
{
    static HelpKeyFilter* filter = nullptr;
    if (!filter) {
        filter = new HelpKeyFilter(qApp);
        qApp->installEventFilter(filter);
    }
}
