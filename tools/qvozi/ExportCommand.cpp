/*
 * Parses the export command's arguments and runs one InventoryExport job over the directory's
 * database, reporting to the console. A log listener prints each line on standard output, first
 * erasing any progress line left on the terminal. A progress listener, set only when standard
 * error is a terminal and --quiet is absent, redraws a percentage line no more often than every
 * 200 ms, except for the final count. SIGINT and SIGTERM are pointed at a handler that cancels the
 * job only while run() is in progress. The job pointer is set before the handlers are installed
 * and cleared after they are restored.
 */
#include "ExportCommand.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "export/ExportCancelled.h"
#include "export/InventoryExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <csignal>
#include <cstdio>
#include <unistd.h>

const char* const kExportHelp = R"(Usage: qvozi export DIR --xlsx FILE [--quiet]

Exports the whole inventory in DIR into the spreadsheet workbook FILE (.xlsx), as the
program's Export command does: the worksheets "Computers", "Installed Software",
"Hardware Components", "Vendors", "Software Products" (with each product's licence
figures), "Software Media" and "Service Logs", each with a heading row of field names
and one row per record, the record's custom field values to its right. Every value is
written as text. An existing FILE is replaced; a failed or interrupted export (Ctrl+C)
leaves FILE as it was.

Options:
  --xlsx FILE           the workbook to write
  --quiet               print nothing but errors
  -h, --help            show this help

Progress is shown while standard error is a terminal. Exit code 1 when the export
failed, or when some table could not be read (its worksheet is then left empty).
)";

namespace {

// The job the signal handler cancels. It is non-null only while run() executes with the handlers
// installed.
InventoryExport* runningExport = nullptr;

// Runs in signal context, so it writes nothing and only cancels. The interrupted run then ends in
// ExportCancelled, which runExport catches.
extern "C" void stopExport(int)
{
    if (runningExport)
        runningExport->cancel(); // sets an atomic flag only
}

void say(FILE* stream, const QString& text)
{
    // Text goes out in the local 8-bit encoding. Flushing at once keeps stdout and stderr lines in
    // order when both share one terminal.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int usage(const QString& message)
{
    say(stderr, QStringLiteral("qvozi: %1\n\n").arg(message) + QString::fromUtf8(kExportHelp));
    // Prints the message and the full help on stderr, and returns 2 for bad arguments.
    return 2;
}

} // namespace

int runExport(const QStringList& args)
{
    // Help is looked for before any parsing, so it wins even over arguments that would be refused.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        say(stdout, QString::fromUtf8(kExportHelp));
        return 0;
    }
    QString dir;
    QString file;
    bool quiet = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--xlsx")) {
            // A missing or empty value after --xlsx is a usage error, not an empty file name. A
            // repeated --xlsx keeps the last value.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usage(QStringLiteral("--xlsx needs the name of the workbook file."));
            file = args[++i];
        } else if (arg == QLatin1String("--quiet")) {
            quiet = true;
        } else if (arg.startsWith(u'-')) {
            return usage(QStringLiteral("unknown option %1.").arg(arg));
        } else if (dir.isEmpty()) {
            dir = arg;
        } else {
            return usage(QStringLiteral("export takes one directory DIR; \"%1\" is one too many.").arg(arg));
        }
    }
    // A DIR made only of spaces counts as missing.
    if (dir.trimmed().isEmpty())
        return usage(QStringLiteral("export needs the directory DIR of the inventory."));
    if (file.isEmpty())
        return usage(QStringLiteral("export needs the workbook file: --xlsx FILE."));
    // Checked before the job is made, so a missing database ends with exit code 1 and a one-line
    // message.
    if (!databaseExists(dir)) {
        say(stderr, QStringLiteral("qvozi: there is no inventory database in %1.\n").arg(dir));
        return 1;
    }

    // False under --quiet or when stderr is redirected. In that case no progress callback is set,
    // and no newlines are written to end a progress line.
    const bool terminal = !quiet && isatty(fileno(stderr));
    InventoryExport job(dir, file);
    InventoryExport::Listener listener;
    // Shared by both callbacks. It is true while a progress line without a newline is on stderr.
    bool progressShown = false; // the progress line is on the terminal
    if (!quiet)
        listener.log = [&progressShown](const QString& line) {
            if (progressShown)
                say(stderr, QStringLiteral("\r\x1b[K")); // the log line takes its place
            progressShown = false;
            say(stdout, line + u'\n');
        };
    QElapsedTimer shown;
    shown.start();
    if (terminal)
        listener.progress = [&shown, &progressShown](qint64 done, qint64 total) {
            // Skips a redraw when the last one was under 200 ms ago, unless done has reached
            // total, so the final count always shows. For example, calls 50 ms and 150 ms after a
            // draw are skipped; one at 210 ms draws.
            if (progressShown && shown.elapsed() < 200 && done < total)
                return;
            shown.restart();
            progressShown = true;
            // The default locale groups the digits of the counts. A total of 0 shows 100% instead
            // of dividing by zero; 1500 of 6000 shows 25%.
            const QLocale locale;
            say(stderr,
                QStringLiteral("\r%1% (%2 of %3 records)  ")
                    .arg(total > 0 ? done * 100 / total : 100)
                    .arg(locale.toString(done), locale.toString(total)));
        };

    runningExport = &job;
    // Value-initialisation leaves sa_flags at zero. The old dispositions are saved so they can be
    // put back afterwards.
    struct sigaction action = {};
    struct sigaction oldInt = {};
    struct sigaction oldTerm = {};
    action.sa_handler = stopExport;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
    int result = 0;
    try {
        job.run(listener);
    } catch (const ExportCancelled& e) {
        // Ends a progress line that may be on the terminal before the error is printed. Both
        // exception kinds give exit code 1.
        if (terminal)
            say(stderr, QStringLiteral("\n"));
        say(stderr, QStringLiteral("qvozi: %1\n").arg(e.message()));
        result = 1;
    } catch (const AppError& e) {
        if (terminal)
            say(stderr, QStringLiteral("\n"));
        say(stderr, QStringLiteral("qvozi: %1\n").arg(e.message()));
        result = 1;
    }
    // The old handlers come back before the pointer is cleared, so the handler cannot run after
    // the pointer is gone.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    runningExport = nullptr;
    if (result != 0)
        return result;
    if (terminal)
        say(stderr, QStringLiteral("\n"));
    // Reached only after a successful run. Tables that could not be read do not stop the export,
    // but they make the exit code 1 below.
    for (const QString& problem : job.readProblems())
        say(stderr, QStringLiteral("qvozi: %1 (its worksheet was left empty)\n").arg(problem));
    // Cut cells are only a warning and leave the exit code unchanged.
    if (job.cutCells() > 0)
        say(stderr,
            QStringLiteral("qvozi: %1 texts were longer than a cell holds and were cut to 32,767 characters.\n")
                .arg(job.cutCells()));
    if (!quiet)
        say(stdout, QStringLiteral("The inventory in %1 was exported to %2.\n").arg(dir, QDir::toNativeSeparators(file)));
    return job.readProblems().isEmpty() ? 0 : 1;
}
