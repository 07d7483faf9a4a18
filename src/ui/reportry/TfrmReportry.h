#pragma once

#include "ui/reportry/ReportryRecords.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class FormPlacement;
class QTimer;

namespace Ui {
class TfrmReportry;
}

// The report program's window: choose a kind of record, narrow the list by text, vendor and
// location, choose one or many records and preview, print or save their detail reports as one
// PDF file, each record's report on pages of its own.
class TfrmReportry : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kHelpContext = 310;
    // How long typing pauses before the list follows the text, in milliseconds.
    static constexpr int kFindDelay = 300;
    // More records than this are only reported after the user agrees.
    static constexpr int kManyRecords = 200;

    explicit TfrmReportry(QWidget* parent = nullptr);
    ~TfrmReportry() override;

    // Creation: fills the vendor and location choices and lists the machines of the opened
    // inventory. Raises, in words, when the inventory cannot be read.
    void FormCreate();

    // Handlers.
    void cboKindChange();
    void ebFindChange(); // the list follows once typing pauses
    void btnSelectAllClick();
    void btnPreviewClick();
    void btnPrintClick();
    void btnSavePdfClick();
    void btnHelpClick();
    void btnCloseClick();

    // Lists the records the controls let through; the chosen ones that are still listed stay chosen.
    void applyFilter();
    ReportryFilter currentFilter() const;
    // Keys of the chosen records, in list order.
    QList<int> chosenKeys() const;
    ReportryRecords* records() const { return m_records; }

    // Asks where to save the PDF file, given a suggested name; empty when the user cancels.
    // Tests replace it.
    std::function<QString(const QString& suggested)> chooseFile;

private:
    // The reports of the chosen records, read afresh; empty after a notice when there is
    // nothing to report or the user does not want that many.
    QList<DetailReport> chosenReports();
    void fillChoices();
    void showCount();

    std::unique_ptr<Ui::TfrmReportry> ui;
    ReportryRecords* m_records;
    QTimer* m_findDelay;
    FormPlacement* m_placement = nullptr;
    QString m_lastSaved; // folder of the last PDF saved
};
