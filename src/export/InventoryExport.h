#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Connection;
class ExportedTable;
class TVarnelExport;

// The export of the whole inventory into one new workbook: seven worksheets ("Computers",
// "Installed Software", "Hardware Components", "Vendors", "Software Products", "Software
// Media", "Service Logs"), each with its table's fields and custom values, and the licence
// figures beside the software products. Used by the export window, off the window's thread,
// and by the command-line tool. Reads through a connection of its own, made and used on the
// thread that runs it.
class InventoryExport {
public:
    // Tells where the run is: a line for the log, and the records written so far of all.
    struct Listener {
        std::function<void(const QString& line)> log;
        std::function<void(qint64 done, qint64 total)> progress;
    };

    InventoryExport(const QString& dataDirectory, const QString& fileName);
    ~InventoryExport();

    // Runs the export. Raises the first error that ended it (ExportCancelled when cancelled);
    // no file is left then. Tables that could not be read keep only their worksheet's name;
    // their problems are in readProblems() once the run returns.
    void run(const Listener& listener = {});
    // Asks a running export to stop; safe from any thread.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    // Opens the finished workbook (the file name), for the window; the tool leaves it unset.
    std::function<void(const QString& fileName)> showWorkbook;

    const QStringList& readProblems() const { return m_problems; }
    // Cells cut to the most a cell holds.
    int cutCells() const { return m_cutCells; }

    // The seven tables in their order, as exported (for benchmarks that read the same cells).
    static std::vector<std::unique_ptr<ExportedTable>> makeTables();

private:
    QString m_directory;
    QString m_fileName;
    std::atomic<bool> m_cancelled{false};
    QStringList m_problems;
    int m_cutCells = 0;
};
