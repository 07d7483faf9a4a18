#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>

class InventoryExport;
class QThread;
class QTimer;

namespace Ui {
class TfrmExport;
}

// The export window: while the inventory is written into a workbook, off this window's
// thread, it logs each step in its memo and shows how many records are done; Cancel stops
// the export and leaves no file behind.
class TfrmExport : public QDialog {
    Q_OBJECT

public:
    explicit TfrmExport(QWidget* parent = nullptr);
    ~TfrmExport() override;

    // Starts exporting the inventory into the file and returns at once; the window closes
    // when the export ends.
    void startExport(const QString& dataDirectory, const QString& fileName);
    // Exports into the file while the window is shown modally; returns once it has ended.
    // True when the workbook was written.
    bool runExport(const QString& dataDirectory, const QString& fileName);

    void btnCancelClick();
    void btnHelpClick();
    // Adds one line to the log.
    void log(const QString& line);

    bool isRunning() const;
    bool wasCancelled() const { return m_cancelRequested; }
    // The message of the error that ended the export; empty when it did not fail.
    const QString& errorMessage() const { return m_error; }
    // Problems met reading tables that were then left empty in the workbook.
    const QStringList& readProblems() const { return m_readProblems; }
    // Texts cut to the most a cell holds.
    int cutCells() const { return m_cutCells; }

protected:
    void reject() override; // Escape asks the export to stop
    void closeEvent(QCloseEvent* event) override;

private:
    void showProgress();
    void exportFinished();

    std::unique_ptr<Ui::TfrmExport> ui;
    std::unique_ptr<InventoryExport> m_export;
    QThread* m_worker = nullptr;
    QTimer* m_progressTimer = nullptr;
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::exception_ptr m_failure;
    QString m_error;
    QStringList m_readProblems;
    int m_cutCells = 0;
    bool m_cancelRequested = false;
    bool m_succeeded = false;
};

// Asks for the workbook's file and exports the whole inventory into it, showing the export
// window meanwhile, then opens the workbook with the desktop's spreadsheet program. A failed
// export is shown in the standard error box.
void ExportInventory(QWidget* parent);
