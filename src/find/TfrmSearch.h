#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

class FormPlacement;
class Query;
class QTabWidget;
class TmodMain;

namespace Ui {
class TfrmSearch;
}

// Where the main window shows each kind of record: its page control with the five pages,
// and the detail tabs of the Machines and Software pages.
struct MainWindowPages {
    QPointer<QTabWidget> pages;
    QPointer<QTabWidget> machineTabs;
    QPointer<QTabWidget> softwareTabs;
    QPointer<QWidget> machines, spareParts, software, vendors, servicing;
    QPointer<QWidget> details, components, installedSoftware, productDetails, media;
};

// The find window: searches one field of one kind of record for a text, as the whole value
// or a part of it, and shows each match in the main window by moving the data module onto
// it and bringing its page and tab forward. Not modal; made once and hidden until wanted.
class TfrmSearch : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSearch(TmodMain* module, QWidget* parent = nullptr);
    ~TfrmSearch() override;

    // Shown by the main window: the kind and field preset, the pages kept for showing
    // matches; the text and "Partial match OK" stay as they are.
    void showSearch(int kind, int field, const MainWindowPages& pages);

    // Event handlers.
    void FormCreate();
    void cboDatabaseChange();
    void cboSearchFieldChange();
    void btnFindClick();
    void btnFindNextClick();
    void btnCancelClick();
    void btnHelpClick();

    // The cursor over the last search's matches.
    Query* qrySearch;
    // The kind of the last search, by its place in the list; -1 before the first.
    int lastSearchKind() const { return m_lastKind; }

protected:
    void reject() override; // Escape hides the window as Cancel does

private:
    void selectKind(int kind);
    // Shows the current match of the last search, or says there is none (more).
    void ShowMatch();
    // Brings a page, and a tab of its detail control, forward in the main window.
    void bringForward(QWidget* page, QTabWidget* tabs = nullptr, QWidget* tab = nullptr);

    std::unique_ptr<Ui::TfrmSearch> ui;
    TmodMain* m_module;
    FormPlacement* m_placement;
    MainWindowPages m_pages;
    int m_lastKind = -1;
};
