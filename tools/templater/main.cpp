// Templater: the template desk, where the machine and part templates of the inventory are
// kept; Quarrin Vozi starts it from Tools > Template Desk.
//   Templater [--data DIR]
// Without --data it opens the inventory the settings name, as Quarrin Vozi does. It ends
// with 1 when there is no inventory or its templates cannot be read, 2 for arguments it
// does not understand. With TEMPLATER_MESSAGES=stderr in the environment its messages are
// written to standard error instead of shown, for scripts that run it unattended.

#include "app/BrandPicture.h"
#include "app/GuardedApplication.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "ui/templater/TfrmTemplater.h"

#include <QDir>
#include <QIcon>
#include <cstdio>
#include <optional>

namespace {

const char* const kUsage = "Usage: Templater [--data DIR]\n\n"
                           "Opens the template desk over the inventory in DIR, or over the inventory that\n"
                           "Quarrin Vozi's settings name when DIR is not given.\n";

struct Arguments {
    QString dataDirectory; // empty: the one the settings name
    bool help = false;
    QString problem; // what was not understood
};

Arguments readArguments(const QStringList& args)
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
            result.problem = QStringLiteral("\"%1\" is not an option of Templater.").arg(arg);
        }
    }
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    QApplication::setOrganizationName(QLatin1String(kSettingsOrganisation));
    QApplication::setApplicationName(QLatin1String(kSettingsApplication));
    QApplication::setApplicationVersion(QLatin1String(kVersionNumber));
    QApplication::setWindowIcon(QIcon(applicationIcon(64)));
    installHelpKey();

    // Unattended: every notice and error is recorded, then written out at the end.
    std::optional<seams::ScopedRecorder> unattended;
    if (qEnvironmentVariable("TEMPLATER_MESSAGES") == QLatin1String("stderr"))
        unattended.emplace();
    const auto finish = [&unattended](int code) {
        if (unattended) {
            for (const QString& message : seams::recorder().notices + seams::recorder().errors)
                std::fprintf(stderr, "%s\n", qPrintable(message));
        }
        Connection::closeShared();
        return code;
    };

    const Arguments arguments = readArguments(QApplication::arguments());
    if (arguments.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!arguments.problem.isEmpty()) {
        ShowErrorBox(arguments.problem + QStringLiteral("\n\n") + QString::fromLatin1(kUsage));
        return finish(2);
    }

    // The inventory: the one named on the command line, else the one the settings name.
    QString directory;
    bool found = false;
    guarded([&] {
        directory =
            arguments.dataDirectory.isEmpty() ? GetDataDirectory() : QDir(arguments.dataDirectory).absolutePath();
        if (!databaseExists(directory))
            throw AppError(QStringLiteral("There is no inventory in %1, so there are no templates to show.\n\n"
                                          "Start Templater from Quarrin Vozi's Tools menu, or name the folder "
                                          "of an inventory with --data.")
                               .arg(QDir::toNativeSeparators(directory)));
        found = true;
    });
    if (!found)
        return finish(1);
    SetOpenedInventory(directory);

    // The window, with the templates listed; without them there is nothing to show.
    TfrmTemplater window;
    bool listed = false;
    guarded([&] {
        window.FormCreate();
        listed = true;
    });
    if (!listed)
        return finish(1);
    closeOnTerminationSignals(&window);
    window.show();
    return finish(QApplication::exec());
}
