/*
 * Implements "check" and "repair" through one function that differs only in help text, wording and
 * whether running sessions are counted. It validates the single DIR argument and refuses a repair
 * while sessions are registered. It then hands CheckTables a repair::Session of three static
 * callbacks with a Listener as their context. The callbacks print progress for large tables and
 * notes, and the outcome callback stores the repaired and unrepaired counts. Whether outcome was
 * called decides between failure and reading those counts, and an AppError thrown by CheckTables
 * supplies the message text.
 */
#include "RepairCommands.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/DatabaseRepair.h"
#include "data/SessionRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

const char* const kCheckHelp = R"(Usage: qvozi check DIR

Checks the inventory in DIR and changes nothing: the database file with SQLite's
integrity check, and each table's fields, types, required marks and indexes
(including their case-insensitive order) against the structure the program expects.
It prints what it finds. Other copies of the program may go on working meanwhile.

Exit codes: 0 all is well, 4 problems were found (run "qvozi repair DIR"),
1 the check could not be made, 2 bad arguments.
)";

const char* const kRepairHelp = R"(Usage: qvozi repair DIR

Checks the inventory in DIR and repairs what it finds: indexes that are missing, wrong
or out of step with the rows are made anew, missing fields are added, a table whose
fields differ is rebuilt with its rows, and a damaged database file is rebuilt from
every row that can still be read. The damaged file is kept beside the new one as
QuarrinVozi.sqlite.damaged-DATE-TIME. Large tables show their progress.

Run it while nobody else uses the inventory: it is refused (exit code 3) while copies of
the program are registered in DIR/.users.

Exit codes: 0 nothing needed repair or everything was repaired, 1 something could not
be repaired (or the repair could not run), 2 bad arguments, 3 refused.
)";

namespace {

// Exit codes as given in the help texts; ProblemsFound is returned only by check.
enum ExitCode { Ok = 0, Failed = 1, Usage = 2, Refused = 3, ProblemsFound = 4 };

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// What the repair library reports while it works.
struct Listener {
    // Started just before the library runs. It feeds both the progress lines and the final timing.
    QElapsedTimer clock;
    int repaired = 0;
    int unrepaired = 0;
    // Set only by outcome. It stays false when CheckTables throws or returns without reporting.
    bool finished = false;

    // A plain function callback: context is the Listener placed in the session, recovered by a
    // cast.
    static void progress(void* context, const char* table, std::int64_t done, std::int64_t total)
    {
        auto* self = static_cast<Listener*>(context);
        // Tables under 20,000 rows, and progress reported under the name "tables", print nothing.
        // For example, 19,999 rows is silent, while 20,000 rows prints a line such as "T: 5000 of
        // 20000 rows (1.2 s)".
        if (total < 20000 || QString::fromUtf8(table) == QLatin1String("tables"))
            return; // only large tables are worth a progress line
        print(stderr,
            QStringLiteral("  %1: %2 of %3 rows (%4 s)\n")
                .arg(QString::fromUtf8(table))
                .arg(done)
                .arg(total)
                .arg(self->clock.elapsed() / 1000.0, 0, 'f', 1));
    }
    // Notes go to stdout, indented; progress goes to stderr.
    static void note(void*, const char* text) { print(stdout, QStringLiteral("  %1\n").arg(QString::fromUtf8(text))); }
    // Stores the final counts. Any call, even with zeros, marks the run as finished.
    static void outcome(void* context, int repaired, int unrepaired)
    {
        auto* self = static_cast<Listener*>(context);
        self->repaired = repaired;
        self->unrepaired = unrepaired;
        self->finished = true;
    }
};

int runOn(const QStringList& args, bool checkOnly)
{
    const char* help = checkOnly ? kCheckHelp : kRepairHelp;
    const QString command = checkOnly ? QStringLiteral("check") : QStringLiteral("repair");
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        print(stdout, QString::fromUtf8(help));
        return Ok;
    }
    // Exactly one argument is allowed, and it must not be an option or blank. "-h" and "--help"
    // were handled above.
    if (args.size() != 1 || args[0].startsWith(u'-') || args[0].trimmed().isEmpty()) {
        print(stderr,
            QStringLiteral("qvozi: %1\n\n")
                    .arg(args.isEmpty()
                            ? QStringLiteral("%1 needs the directory DIR.").arg(command)
                            : QStringLiteral("%1 takes exactly one argument, the directory DIR.").arg(command)) +
                QString::fromUtf8(help));
        return Usage;
    }
    const QString dir = args[0];
    if (!databaseExists(dir)) {
        print(stderr, QStringLiteral("qvozi: there is no inventory database in %1.\n").arg(dir));
        return Failed;
    }
    // Only repair counts sessions; check may run beside other copies of the program.
    if (!checkOnly) {
        const int users = countSessions(sessionFolder(dir));
        if (users > 0) {
            print(stderr,
                QStringLiteral("qvozi: the inventory in %1 is in use by %2 running %3 of Quarrin Vozi; nothing was "
                               "repaired. Ask everyone to close the program, then run \"qvozi repair %1\" again.\n")
                    .arg(dir)
                    .arg(users)
                    .arg(users == 1 ? QStringLiteral("copy") : QStringLiteral("copies")));
            return Refused;
        }
    }
    Listener listener;
    listener.clock.start();
    // Pairs the three static callbacks with &listener as their context. The listener lives on this
    // stack frame through the whole CheckTables call.
    const repair::Session session{
        sizeof(repair::Session), &Listener::progress, &Listener::note, &Listener::outcome, &listener};
    // Passed to checkArguments and kept alive in this scope across the CheckTables call.
    QByteArray storage;
    const auto arguments = checkArguments(checkOnly, QDir(dir).absolutePath(), storage);
    print(stdout,
        QStringLiteral("%1 %2\n").arg(checkOnly ? QStringLiteral("Checking") : QStringLiteral("Repairing"),
            QDir::cleanPath(databaseFilePath(dir))));
    QString message;
    try {
        // A thrown AppError is not decisive here. Its message is kept, and the result depends on
        // listener.finished and the counts.
        CheckTables(arguments, &session);
    } catch (const AppError& e) {
        message = e.message();
    }
    const QString seconds = QString::number(listener.clock.elapsed() / 1000.0, 'f', 1);
    // Without an outcome report the run counts as failed, whatever the counts hold.
    if (!listener.finished) { // the library could not run, or stopped early
        print(stderr, QStringLiteral("qvozi: %1\n").arg(message));
        return Failed;
    }
    // For check, unrepaired is the number of problems found. Any problem gives exit code 4 and
    // nothing was changed.
    if (checkOnly) {
        if (listener.unrepaired == 0) {
            print(stdout, QStringLiteral("All is well (%1 s).\n").arg(seconds));
            return Ok;
        }
        print(stdout,
            QStringLiteral("Found %1 problem(s) (%2 s); nothing was changed. Run \"qvozi repair %3\" "
                           "while nobody uses the inventory.\n")
                .arg(listener.unrepaired)
                .arg(seconds, dir));
        return ProblemsFound;
    }
    // For repair, any problem left unrepaired gives exit code 1, with the message of the caught
    // AppError.
    if (listener.unrepaired > 0) {
        print(stderr, QStringLiteral("qvozi: %1\n").arg(message));
        return Failed;
    }
    // With no repairs the summary is fixed text. Otherwise the summary is the caught AppError's
    // message followed by the time.
    if (listener.repaired == 0)
        print(stdout, QStringLiteral("Nothing needed repair (%1 s).\n").arg(seconds));
    else
        print(stdout, QStringLiteral("%1 (%2 s)\n").arg(message, seconds));
    return Ok;
}

} // namespace

// Same path as repair, minus the session check and any changes.
int runCheck(const QStringList& args)
{
    return runOn(args, true);
}

int runRepair(const QStringList& args)
{
    return runOn(args, false);
}
