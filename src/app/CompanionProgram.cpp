#include "app/CompanionProgram.h"

#include "app/GuardedApplication.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/SessionRegistry.h"

#include <QDir>
#include <QWidget>
#include <cstdio>
#include <optional>

namespace {

struct Arguments {
    QString dataDirectory; // empty: the one the settings name
    bool help = false;
    QString problem; // what was not understood
};

Arguments readArguments(const QStringList& args, const char* programName)
{
    Arguments result;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.help = true;
        } else if (arg == QLatin1String("--data") && i + 1 < args.size()) {
            result.dataDirectory = args[++i];
        } else if (arg.startsWith(QLatin1String("--data=")) && arg.size() > 7) {
            result.dataDirectory = arg.mid(7);
        } else if (arg == QLatin1String("--data")) {
            result.problem = QStringLiteral("--data must be followed by the folder of an inventory.");
        } else {
            result.problem = QStringLiteral("\"%1\" is not an option of %2.").arg(arg, QLatin1String(programName));
        }
    }
    return result;
}

} // namespace

int runCompanionProgram(int argc, char* argv[], const CompanionProgram& program)
{
    GuardedApplication app(argc, argv);
    nameApplication();

    // Unattended: every notice and error is recorded, then written out at the end.
    std::optional<seams::ScopedRecorder> unattended;
    if (qEnvironmentVariable(program.messagesVariable) == QLatin1String("stderr"))
        unattended.emplace();
    const auto finish = [&unattended](int code) {
        if (unattended) {
            for (const QString& message : seams::recorder().notices + seams::recorder().errors)
                std::fprintf(stderr, "%s\n", qPrintable(message));
        }
        Connection::closeShared();
        unregisterSession();
        return code;
    };

    const Arguments arguments = readArguments(QApplication::arguments(), program.name);
    if (arguments.help) {
        std::fputs(program.usage, stdout);
        return 0;
    }
    if (!arguments.problem.isEmpty()) {
        ShowErrorBox(arguments.problem + QStringLiteral("\n\n") + QString::fromLatin1(program.usage));
        return finish(2);
    }

    // The inventory: the one named on the command line, else the one the settings name.
    QString directory;
    bool found = false;
    guarded([&] {
        directory =
            arguments.dataDirectory.isEmpty() ? GetDataDirectory() : QDir(arguments.dataDirectory).absolutePath();
        if (!databaseExists(directory))
            throw AppError(program.noInventory.arg(QDir::toNativeSeparators(directory)));
        found = true;
    });
    if (!found)
        return finish(1);
    SetOpenedInventory(directory);
    // A user of the inventory like the main program: a repair waits until it ends.
    registerSession(sessionFolder(directory));

    // The window, filled; without its records there is nothing to show.
    std::unique_ptr<QWidget> window;
    guarded([&] { window = program.openWindow(); });
    if (!window)
        return finish(1);
    closeOnTerminationSignals(window.get());
    window->show();
    const int code = QApplication::exec();
    window.reset();
    return finish(code);
}
