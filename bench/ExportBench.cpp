// The export of a whole inventory: the time and peak memory of "qvozi export", against
// libxlsxwriter in constant-memory mode and openpyxl in write-only mode writing the same cells
// (each timed alone, without reading the inventory).

#include "ExportBench.h"

#include "data/Database.h"
#include "export/ExportedTable.h"
#include "export/InventoryExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>
#include <xlsxwriter.h>

extern char** environ;

namespace {

void printFigure(const char* name, double value, const char* unit, double anchor = 0, const char* anchorName = nullptr)
{
    std::printf("figure %s %.4f %s\n", name, value, unit);
    if (anchorName && anchor > 0)
        std::printf("ratio %.2f %s\n", value / anchor, anchorName);
    std::fflush(stdout);
}

struct ChildRun {
    int status = -1;
    double ms = 0;
    double cpuMs = 0; // user and system time
    double peakMegabytes = 0;
};

// Processor time of this thread, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Wall-clock and processor time of the pieces of work it is told about.
struct Stopwatch {
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
    template <typename F> void time(F work)
    {
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = threadCpuNs();
        work();
        cpuNs += threadCpuNs() - cpu;
        wallNs += wall.nsecsElapsed();
    }
};

// The high-water mark of a running process's resident memory, in kilobytes; 0 when unknown.
long residentHighWaterKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Runs a program to its end; its wall time and its own peak resident memory. The peak is
// read from the running program: the kernel's figure for a child also counts the memory
// this process had when it started the child.
ChildRun runChild(const QStringList& command)
{
    std::vector<QByteArray> args;
    for (const QString& arg : command)
        args.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    long peakKb = 0;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        peakKb = std::max(peakKb, residentHighWaterKb(pid));
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMegabytes = double(peakKb > 0 ? peakKb : usage.ru_maxrss) / 1024.0; // kilobytes
    run.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    return run;
}

} // namespace

void benchExport(const QString& dataDir)
{
    QTemporaryDir out;
    const QString ours = out.filePath(QStringLiteral("ours.xlsx"));
    const QString qvozi = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qvozi"));

    // The export as a user runs it from a script.
    const ChildRun exported =
        runChild({qvozi, QStringLiteral("export"), dataDir, QStringLiteral("--xlsx"), ours, QStringLiteral("--quiet")});
    if (exported.status != 0) {
        std::fprintf(stderr, "qvozi-bench: qvozi export failed (%d)\n", exported.status);
        return;
    }

    // The same cells, read the same way, written by libxlsxwriter alone in batches of rows
    // (only the writing is timed), and dumped for openpyxl.
    const QString dump = out.filePath(QStringLiteral("cells.jsonl"));
    QFile dumpFile(dump);
    if (!dumpFile.open(QIODevice::WriteOnly))
        return;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    Stopwatch raw;
    long long cells = 0;
    {
        Connection db(dataDir, QStringLiteral("bench-export"));
        const QByteArray rawPath = QFile::encodeName(out.filePath(QStringLiteral("raw.xlsx")));
        lxw_workbook* workbook = nullptr;
        raw.time([&] { workbook = workbook_new_opt(rawPath.constData(), &options); });
        for (auto& table : InventoryExport::makeTables()) {
            table->open(db);
            dumpFile.write(QJsonDocument(QJsonObject{{QStringLiteral("sheet"), table->sheetName()}})
                               .toJson(QJsonDocument::Compact) +
                '\n');
            std::vector<std::vector<QByteArray>> batch;
            const QByteArray name = table->sheetName().toUtf8();
            lxw_worksheet* sheet = nullptr;
            raw.time([&] { sheet = workbook_add_worksheet(workbook, name.constData()); });
            int row = 0;
            const auto writeBatch = [&] {
                raw.time([&] {
                    for (const auto& cellsOfRow : batch) {
                        for (int column = 0; column < int(cellsOfRow.size()); ++column)
                            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                cellsOfRow[std::size_t(column)].constData(), nullptr);
                        ++row;
                    }
                });
                for (const auto& cellsOfRow : batch) {
                    QJsonArray json;
                    for (const QByteArray& cell : cellsOfRow)
                        json.append(cell.isEmpty() ? QJsonValue() : QJsonValue(QString::fromUtf8(cell)));
                    dumpFile.write(QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n');
                    cells += qsizetype(cellsOfRow.size());
                }
                batch.clear();
            };
            table->first();
            std::vector<QByteArray> headings;
            for (const QString& heading : table->headings())
                headings.push_back(heading.toUtf8());
            for (const auto& custom : table->customValues())
                headings.push_back(custom.description);
            batch.push_back(std::move(headings));
            for (; !table->eof(); table->next()) {
                std::vector<QByteArray> values;
                for (int column = 0; column < table->columnCount(); ++column)
                    values.push_back(table->text(column));
                for (const auto& custom : table->customValues())
                    values.push_back(custom.value);
                batch.push_back(std::move(values));
                if (batch.size() >= 1000)
                    writeBatch();
            }
            writeBatch();
            table->close();
        }
        raw.time([&] { workbook_close(workbook); });
    }
    dumpFile.close();

    printFigure("export_cells", double(cells), "cells");
    printFigure("export_whole_inventory_xlsx", exported.ms, "ms", double(raw.wallNs) / 1e6,
        "libxlsxwriter_constant_memory_same_cells");
    printFigure("export_whole_inventory_xlsx_cpu", exported.cpuMs, "ms", double(raw.cpuNs) / 1e6,
        "libxlsxwriter_constant_memory_same_cells_cpu");
    printFigure("export_peak_memory", exported.peakMegabytes, "MB");

    // openpyxl in write-only mode, timed by the script around its own calls.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(OPENPYXL_SCRIPT), dump, out.filePath(QStringLiteral("openpyxl.xlsx"))});
    python.waitForFinished(-1);
    const QList<QByteArray> seconds = python.readAllStandardOutput().trimmed().split(' ');
    bool ok = seconds.size() == 2;
    const double pythonMs = ok ? seconds[0].toDouble(&ok) * 1000.0 : 0;
    const double pythonCpuMs = ok ? seconds[1].toDouble(&ok) * 1000.0 : 0;
    if (!ok || python.exitCode() != 0) {
        std::fprintf(stderr, "qvozi-bench: openpyxl did not run: %s\n", python.readAllStandardError().constData());
        return;
    }
    printFigure("export_whole_inventory_xlsx_against_openpyxl", exported.ms, "ms", pythonMs,
        "openpyxl_write_only_same_cells");
    printFigure("export_whole_inventory_xlsx_cpu_against_openpyxl", exported.cpuMs, "ms", pythonCpuMs,
        "openpyxl_write_only_same_cells_cpu");
}
