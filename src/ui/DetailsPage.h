#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class Dataset;
class QAction;
class QIcon;
class QToolBar;

// An embedded page of the main window: a toolbar of commands over one list of the data
// module, whose current row's details are edited in place. It gives the toolbar, the Post,
// Cancel and Refresh buttons on the list, and keeps every button enabled as the list allows.
class DetailsPage : public QWidget {
    Q_OBJECT

public:
    QToolBar* toolbar() const { return m_toolbar; }

protected:
    // The toolbar goes on top of the page's layout, named as the page's users know it.
    DetailsPage(Dataset* list, const QString& toolbarName, QWidget* parent);

    // Which rows a command needs to be available.
    enum class Needs { Nothing, Rows };
    // A toolbar command; its handler runs guarded.
    QAction* addCommand(const char* name, const QString& text, const QIcon& icon, std::function<void()> handler,
        Needs needs = Needs::Rows);
    // The Post, Cancel and Refresh buttons, after a separator.
    void addNavigator();
    // Also re-checks the commands when this dataset moves or changes (the list's master, say).
    void followDataset(Dataset* dataset);
    // Whether the list is open and has rows; false when it cannot be read.
    bool listHasRows() const;
    // Enables the commands; pages extend it for commands with rules of their own.
    virtual void updateCommands();

    void showEvent(QShowEvent* event) override;

    Dataset* m_list;

private:
    QToolBar* m_toolbar;
    std::vector<std::pair<QAction*, Needs>> m_commands;
    QAction* m_post = nullptr;
    QAction* m_cancel = nullptr;
    QAction* m_refresh = nullptr;
};
