#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class DataSource;
class Dataset;
class FormPlacement;
class QAction;
class QListWidgetItem;
class TfrmComponents;
class TfrmInstalls;
class TfrmMedia;
class TfrmSearch;
class TmodMain;

namespace Ui {
class TfrmMain;
}

// The main window: five pages (Machines, Spare Parts, Software, Vendors, Servicing)
// chosen from the side bar, each a list with the current record's details edited in
// place; menus and one toolbar share the commands; the record navigator acts on the list
// of the page shown. Closing it ends the program.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(TmodMain* module, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Event handlers.
    void FormCreate();
    void FormShow();
    void pgMainChange();
    void pgComputerDetailsChange();
    void pgSoftwareDetailsChange();
    void dxSideBar1ItemClick(QListWidgetItem* item);
    void dxBarBDBNavRefreshClick();
    void tabServicingResize();
    void ShowAbout();
    void Contents1Click();
    void ExitQuarrin();
    // Closes as Exit does, asking nothing: the program was told to end (a termination signal).
    void closeForTermination();

    // Record commands.
    void dxBarButtonNewClick();
    void dxBarButtonDeleteClick();
    void dxBarButtonServiceClick();
    void dxBarButtonFindClick();
    void btnNewComputerClick();
    void btnNewPartClick();
    void btnNewProductClick();
    void btnNewVendorClick();
    void ServiceComputer();
    void ServiceSparePart();
    void ServiceSoftwareProduct();
    void btnDeleteComputerClick();
    void btnDeletePartClick();
    void btnDeleteProductClick();
    void btnDeletevendorClick();
    void btnDeleteServicingClick();
    void btnMovePartClick();
    void btnServiceCompleteClick();
    void EditComputer();
    void EditPart();
    void EditProduct();
    void EditService();
    void EditVendor();
    void EmailVendor();
    void dxBarButtonTalvorkClick();
    // Reports: the current record's detail report to the printer or the preview; the report program.
    void dxBarButtonPrintClick();
    void dxBarButtonPreviewClick();
    void Reportry1Click();
    // "Export": after the user agrees, the whole inventory into a workbook.
    void ExportToExcel();
    // Tools menu: checks and repairs the inventory through the repair library.
    void RepairDatabases1Click();

    // Templates: a machine or spare part from a template, and the template program.
    void dxBarButtonChooseTemplateClick();
    void NewComputerFromTemplate();
    void btnConfigureTemplatesClick();

    // The navigator's current data source and the "New" button's picture index.
    DataSource* navigatorSource() const { return m_navigatorSource; }
    int newPictureIndex() const { return m_newPicture; }

    // Draws 0, 1 or 2 at each close; the upgrade notice shows on 0. Tests replace it.
    std::function<int()> closeDraw;

Q_SIGNALS:
    void closed(); // the window closed: the program ends

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmMain> ui;
    // One page of the window: what it lists, what switching to it re-reads, which of the
    // page-specific buttons it shows and which commands "New" and "Delete" run on it.
    struct PageSpec {
        enum Shown {
            ChooseTemplate = 1,
            Service = 2,
            NewButton = 4,
            Print = 8, // with Preview
            MovePart = 16,
            ServiceComplete = 32,
            KeepChooseTemplate = 64, // "Choose Template..." stays as it was
        };
        DataSource* navigator;
        int newPicture;
        std::vector<Dataset*> lists; // every list the page shows
        std::vector<Dataset*> refreshed; // re-read in place when the page is shown
        std::vector<Dataset*> reopened; // read afresh when the page is shown
        int shown;
        void (TfrmMain::*newCommand)() = nullptr;
        void (TfrmMain::*deleteCommand)() = nullptr;
        void (TfrmMain::*serviceCommand)() = nullptr;
        void (TfrmMain::*findCommand)() = nullptr;
    };
    void definePages();
    // The steps of every delete command: the empty-list notice (if any), the confirmation,
    // the store call (its library loaded before the row's pending edit is dropped), and the
    // list brought up to date.
    void deleteCurrent(Dataset* list, const QString& kind, const QString& emptyNotice,
        const std::function<std::function<void(qint32)>()>& loadDelete);
    // The key of a list's current row, its pending edit saved first; nullopt on an empty
    // or unreadable list.
    std::optional<int> currentKey(Dataset* list, const char* keyField = "ID");
    // Re-reads a list as switching to its page does.
    void reread(Dataset* list);
    // Runs a command that may add a record to the list's table, re-reads the list whatever
    // happens, and makes the record it added current, so the user sees it at once.
    void addAndShow(Dataset* list, const std::function<void()>& command);
    const PageSpec& currentPage() const;
    std::vector<PageSpec> m_pages;

    void bindPages();
    void setUpBars();
    void setNavigatorSource(DataSource* source);
    void updateNavigator();
    void setNewPicture(int index);
    void tidyToolbar();
    void updateCommands();
    // Brings forward the page that lists a dataset's rows; returns the page's name.
    QString showPageOf(Dataset* dataset);

    TmodMain* m_module;
    FormPlacement* m_placement = nullptr;
    DataSource* m_navigatorSource = nullptr;
    int m_newPicture = 0;
    bool m_shown = false;
    bool m_ending = false; // closing without anyone to answer questions
    std::vector<QIcon> m_newPictures;
    void startServiceProgram();
    void runPageReport(int destination);
    void setUpTemplateCommands();
    QPointer<TfrmComponents> m_frmComponents;
    QPointer<TfrmInstalls> m_frmInstalls;
    QPointer<TfrmMedia> m_frmMedia;
    std::vector<QObject*> m_serviceTexts; // a double click on any of them edits the log
    // Shows a stage of a long command in the status bar at once.
    void showStage(const QString& stage);

public:
    // The find window that "Find" shows on the pages with records to find.
    void setFindWindow(TfrmSearch* window);
    void showFindWindow();

private:
    QPointer<TfrmSearch> m_frmSearch;
};
