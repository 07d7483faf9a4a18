// qvozi: the command-line tool of Quarrin Vozi. It makes the inventory database
// (the program itself never creates tables), fills it with sample data and switches it
// between the modes for a shared folder and for one computer's disk.

#include "DemoData.h"
#include "ReportCommand.h"
#include "ExportCommand.h"
#include "RepairCommands.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/SessionRegistry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Shared by the commands in this file; check adds code 4 in its own file.
enum ExitCode { Ok = 0, Failed = 1, Usage = 2, Refused = 3 };

const char* const kMainHelp = R"(Usage: qvozi COMMAND [OPTIONS]

The command-line tool of Quarrin Vozi, the desktop inventory of computer equipment.

Commands:
  init DIR       Create a new, empty inventory database in DIR.
  demo DIR       Fill a newly created inventory in DIR with sample data.
  share DIR      Switch the inventory in DIR to the share-safe mode, for a folder
                 on a network share used from several computers.
  local DIR      Switch the inventory in DIR to the faster mode for the disk of
                 the one computer that runs every copy of the program.
  datadir        Print the data directory the program uses.
  report DIR     Write the detail report of a machine, part, product or vendor as PDF.
  export DIR     Export the inventory in DIR to a spreadsheet workbook (--xlsx FILE).
  check DIR      Check the inventory in DIR for damage and structure faults; change nothing.
  repair DIR     Repair the inventory in DIR (while nobody else uses it).
  help COMMAND   Show the help of a command.

Run "qvozi COMMAND --help" for the options of a command.

Exit codes: 0 success, 1 failure, 2 bad arguments, 3 refused (DIR already holds a
database, or the inventory is in use), 4 (check) problems were found.
)";

const char* const kInitHelp = R"(Usage: qvozi init DIR

Creates the inventory database of the twelve tables in DIR (QuarrinVozi.sqlite),
creating DIR if needed. Refuses, and changes nothing, when DIR already holds a database.
To use it, point "Network Directory" in the settings at DIR, or use the default data
directory (see "qvozi datadir").

The files are made with the permissions your umask allows and take the group of a
setgid folder, so for an inventory that several accounts share, make DIR's parent
a folder of their group with the setgid bit (chmod g+ws) and use umask 002.
An inventory made on a network share is made in the share-safe mode.
)";

const char* const kShareHelp = R"(Usage: qvozi share DIR

Switches the inventory in DIR to the share-safe mode: changes are kept in a rollback
journal, which copies of the program on several computers can share through a network
file system (NFS, SMB/CIFS and the like). Copies that open an inventory on a network
share that is not in this mode refuse it and ask for this command.

Run it while nobody else uses the inventory: it is refused (exit code 3) while copies of
the program are registered in DIR/.users.
)";

const char* const kLocalHelp = R"(Usage: qvozi local DIR

Switches the inventory in DIR to the faster mode for the disk of one computer: changes
are kept in a write-ahead log, which only copies of the program on that computer can
share. Refused when DIR lies on a network share.

Run it while nobody else uses the inventory: it is refused (exit code 3) while copies of
the program are registered in DIR/.users.
)";

const char* const kDemoHelp = R"(Usage: qvozi demo DIR [--machines N] [--seed S] [--today YYYY-MM-DD]

Fills the newly created (empty) inventory in DIR with a realistic sample: vendors,
machines with their components and installed software, spare parts, software products
with media and licence counts, open and completed service logs, machine and part
templates and custom field values. The same options always give the same data.

Options:
  --machines N          number of machines (default 150; each has about five
                        components and eight installations)
  --seed S              seed of the sample (default 1)
  --today YYYY-MM-DD    day the service dates are placed around (default: today)
  -h, --help            show this help
)";

const char* const kDatadirHelp = R"(Usage: qvozi datadir

Prints the data directory of the program: the setting "Network Directory", or the
default data directory, which is then written to the settings.
)";

// Writes in the local 8-bit encoding and flushes at once, so lines on stdout and stderr keep their
// order.
void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Prints the message, a blank line and the command's help on stderr, and returns 2.
int usageError(const QString& message, const char* help)
{
    print(stderr, QStringLiteral("qvozi: %1\n\n").arg(message) + QString::fromUtf8(help));
    return Usage;
}

// A help flag anywhere in the arguments wins over everything else.
bool wantsHelp(const QStringList& args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

int runInit(const QStringList& args)
{
    if (wantsHelp(args)) {
        print(stdout, QString::fromUtf8(kInitHelp));
        return Ok;
    }
    // Count and dash are checked first, so the message fits the case; a blank name is handled just
    // below.
    if (args.size() != 1 || args[0].startsWith(u'-'))
        return usageError(args.isEmpty() ? QStringLiteral("init needs the directory DIR.")
                                         : QStringLiteral("init takes exactly one argument, the directory DIR."),
            kInitHelp);
    const QString dir = args[0];
    if (dir.trimmed().isEmpty())
        return usageError(QStringLiteral("init needs the name of a directory; an empty name was given."), kInitHelp);
    // Only InventoryExistsError is handled here, with exit code 3. Any other AppError reaches
    // main's handler and gives exit code 1.
    try {
        createInventory(dir);
    } catch (const InventoryExistsError& e) {
        print(stderr, QStringLiteral("qvozi: %1\n").arg(e.message()));
        return Refused;
    }
    print(stdout, QStringLiteral("Created the inventory database %1\n").arg(QDir::cleanPath(databaseFilePath(dir))));
    return Ok;
}

// "share" and "local": switch the inventory's journal mode while nobody else uses it.
int runSwitch(const QStringList& args, const QString& command, JournalMode mode, const char* help)
{
    if (wantsHelp(args)) {
        print(stdout, QString::fromUtf8(help));
        return Ok;
    }
    if (args.size() != 1 || args[0].startsWith(u'-') || args[0].trimmed().isEmpty())
        return usageError(args.isEmpty()
                ? QStringLiteral("%1 needs the directory DIR.").arg(command)
                : QStringLiteral("%1 takes exactly one argument, the directory DIR.").arg(command),
            help);
    const QString dir = args[0];
    // Rollback is the share-safe mode and WriteAheadLog the mode for one disk; these names appear
    // only in messages.
    const QString modeName = mode == JournalMode::Rollback ? QStringLiteral("the share-safe mode")
                                                           : QStringLiteral("the mode for one computer's disk");
    if (!databaseExists(dir)) {
        print(stderr, QStringLiteral("qvozi: there is no inventory database in %1.\n").arg(dir));
        return Failed;
    }
    // The current mode is compared before sessions are counted. Asking for the mode already set
    // therefore ends with exit code 0 even while copies are running.
    if (inventoryJournalMode(dir) == mode) {
        print(
            stdout, QStringLiteral("The inventory in %1 is already in %2; nothing was changed.\n").arg(dir, modeName));
        return Ok;
    }
    // Any copy registered in DIR's session folder refuses the switch with exit code 3, and nothing
    // is changed.
    const int users = countSessions(sessionFolder(dir));
    if (users > 0) {
        print(stderr,
            QStringLiteral("qvozi: the inventory in %1 is in use by %2 running %3 of Quarrin Vozi; nothing was "
                           "changed. Ask everyone to close the program, then run \"qvozi %4 %1\" again.\n")
                .arg(dir)
                .arg(users)
                .arg(users == 1 ? QStringLiteral("copy") : QStringLiteral("copies"), command));
        return Refused;
    }
    // If this raises AppError, main reports it with exit code 1.
    setInventoryJournalMode(dir, mode);
    print(stdout, QStringLiteral("The inventory in %1 is now in %2.\n").arg(dir, modeName));
    return Ok;
}

int runShare(const QStringList& args)
{
    return runSwitch(args, QStringLiteral("share"), JournalMode::Rollback, kShareHelp);
}

int runLocal(const QStringList& args)
{
    return runSwitch(args, QStringLiteral("local"), JournalMode::WriteAheadLog, kLocalHelp);
}

// Reads the value of an option given as "--name VALUE" or "--name=VALUE".
bool takeOption(QStringList& args, const QString& name, QString& value, QString& error)
{
    // Takes only the first occurrence and removes it, with its value, from args. For example,
    // ["d", "--seed", "7"] gives "7" and leaves ["d"]. "--seed=" gives an empty value. A repeated
    // option is left in args and later counts as unknown.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            // A name given last has no value. The error is kept and reported only after all
            // options have been read.
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value.").arg(name);
                return false;
            }
            // The value is taken as it stands, even a dash word. For example, "--seed --today"
            // makes "--today" the seed, which then fails to parse.
            value = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        if (args[i].startsWith(name + u'=')) {
            value = args[i].mid(name.size() + 1);
            args.remove(i);
            return true;
        }
    }
    return false;
}

int runDemo(QStringList args)
{
    if (wantsHelp(args)) {
        print(stdout, QString::fromUtf8(kDemoHelp));
        return Ok;
    }
    DemoOptions options;
    QString value, error;
    if (takeOption(args, QStringLiteral("--machines"), value, error)) {
        bool ok = false;
        options.machines = value.toInt(&ok);
        // Non-numbers and values outside 1 to 10,000,000 are refused; "0" fails, and so does
        // "10000001".
        if (!ok || options.machines < 1 || options.machines > 10'000'000)
            return usageError(
                QStringLiteral("--machines needs a whole number from 1 to 10000000, not \"%1\".").arg(value),
                kDemoHelp);
    }
    if (takeOption(args, QStringLiteral("--seed"), value, error)) {
        bool ok = false;
        options.seed = value.toULongLong(&ok);
        if (!ok)
            return usageError(
                QStringLiteral("--seed needs a whole number of 0 or more, not \"%1\".").arg(value), kDemoHelp);
    }
    if (takeOption(args, QStringLiteral("--today"), value, error)) {
        // Only the ISO form is accepted; a day that does not exist in the calendar gives an
        // invalid date and is refused.
        options.today = QDate::fromString(value, Qt::ISODate);
        if (!options.today.isValid())
            return usageError(
                QStringLiteral("--today needs a date written YYYY-MM-DD, not \"%1\".").arg(value), kDemoHelp);
    }
    // Set only when an option name was the last argument, with no value after it.
    if (!error.isEmpty())
        return usageError(error, kDemoHelp);
    // Whatever is left that starts with '-' is unknown, including a repeated option.
    for (const QString& arg : args)
        if (arg.startsWith(u'-'))
            return usageError(QStringLiteral("unknown option %1.").arg(arg), kDemoHelp);
    // After the options are removed, exactly one argument must remain, and it is DIR.
    if (args.size() != 1)
        return usageError(args.isEmpty()
                ? QStringLiteral("demo needs the directory DIR.")
                : QStringLiteral("demo takes one directory, not %1 arguments.").arg(args.size()),
            kDemoHelp);
    const QString dir = args[0];
    // Only existence is checked here. fillDemoInventory raises AppError when the database already
    // has rows, and main turns that into exit code 1.
    if (!databaseExists(dir)) {
        print(stderr,
            QStringLiteral("qvozi: there is no inventory database in %1; create one first with "
                           "\"qvozi init %1\".\n")
                .arg(dir));
        return Failed;
    }

    QElapsedTimer clock;
    clock.start();
    // Progress is printed only for 5000 or more machines. The lambda holds clock by reference, and
    // clock outlives the fill.
    if (options.machines >= 5000)
        options.progress = [&clock](int done, int total) {
            print(stderr,
                QStringLiteral("  %1 of %2 machines (%3 s)\n")
                    .arg(done)
                    .arg(total)
                    .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
        };
    // The counts are in a std::map keyed by table name, so the summary lists tables in name order.
    const DemoCounts counts = fillDemoInventory(dir, options);
    QString summary = QStringLiteral("Filled %1 with sample data in %2 s:\n")
                          .arg(QDir::cleanPath(databaseFilePath(dir)))
                          .arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    for (const auto& [table, rows] : counts)
        summary += QStringLiteral("  %1 %2\n").arg(table, -26).arg(rows);
    print(stdout, summary);
    return Ok;
}

int runDatadir(const QStringList& args)
{
    if (wantsHelp(args)) {
        print(stdout, QString::fromUtf8(kDatadirHelp));
        return Ok;
    }
    if (!args.isEmpty())
        return usageError(QStringLiteral("datadir takes no arguments."), kDatadirHelp);
    // GetDataDirectory reads the settings under the organisation and application names set in main
    // before dispatch.
    print(stdout, GetDataDirectory() + u'\n');
    return Ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // Reports are drawn with fonts, which need Qt's GUI side, though never a display.
    const bool drawing = argc > 1 && qstrcmp(argv[1], "report") == 0;
    // Offscreen is chosen only when QT_QPA_PLATFORM is unset or empty, so a value the user set is
    // kept.
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only "report" builds a QGuiApplication; every other command runs with a plain
    // QCoreApplication.
    const std::unique_ptr<QCoreApplication> app =
        drawing ? std::unique_ptr<QCoreApplication>(std::make_unique<QGuiApplication>(argc, argv))
                : std::make_unique<QCoreApplication>(argc, argv);
    // These names locate the settings, so they must be set before any command reads them.
    QCoreApplication::setOrganizationName(QLatin1String(kSettingsOrganisation));
    QCoreApplication::setApplicationName(QLatin1String(kSettingsApplication));
    // Drops the program name; the first entry left is the command.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("no command given."), kMainHelp);
    const QString command = args.takeFirst();

    // One table serves both dispatch and "help COMMAND", so a command added here gets both.
    const std::pair<const char*, std::pair<std::function<int(const QStringList&)>, const char*>> commands[] = {
        {"init", {runInit, kInitHelp}},
        {"demo", {runDemo, kDemoHelp}},
        {"share", {runShare, kShareHelp}},
        {"local", {runLocal, kLocalHelp}},
        {"datadir", {runDatadir, kDatadirHelp}},
        {"report", {runReport, kReportHelp}},
        {"export", {runExport, kExportHelp}},
        {"check", {runCheck, kCheckHelp}},
        {"repair", {runRepair, kRepairHelp}},
    };
    // "--help", "-h" or "help" alone print the main help. "help X" prints X's help and ignores
    // anything after X, and an unknown X gives exit code 2.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        if (command == QLatin1String("help") && !args.isEmpty()) {
            for (const auto& [name, entry] : commands)
                if (args[0] == QLatin1String(name)) {
                    print(stdout, QString::fromUtf8(entry.second));
                    return Ok;
                }
            return usageError(QStringLiteral("unknown command \"%1\".").arg(args[0]), kMainHelp);
        }
        print(stdout, QString::fromUtf8(kMainHelp));
        return Ok;
    }
    // A linear search over the table; the first name that matches runs.
    for (const auto& [name, entry] : commands) {
        if (command != QLatin1String(name))
            continue;
        try {
            return entry.first(args);
        } catch (const AppError& e) {
            print(stderr, QStringLiteral("qvozi: %1\n").arg(e.message()));
            return Failed;
        } catch (const std::exception& e) {
            print(stderr, QStringLiteral("qvozi: %1\n").arg(QString::fromLocal8Bit(e.what())));
            return Failed;
        }
    }
    // A command not in the table gives exit code 2, with the main help.
    return usageError(QStringLiteral("unknown command \"%1\".").arg(command), kMainHelp);
}
