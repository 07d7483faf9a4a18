/*
 * Parses the report command's arguments into a directory, one record option and a PDF path. It
 * loads the matching detail reports over one database connection and passes them to
 * writeReportsPdf. Options are written "--name=value" or "--name value". A machine is chosen by
 * name and may yield several reports in key order; part, product and vendor take an integer key
 * and yield one report. The connection goes out of scope before the PDF is written.
 */
#include "ReportCommand.h"

#include "data/Database.h"
#include "reports/ReportRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

const char* const kReportHelp = R"(Usage: qvozi report DIR (--machine NAME | --part ID | --product ID | --vendor ID) --pdf FILE

Writes the detail report of one record of the inventory in DIR as a PDF file, as the
program prints it: a machine by its name (with its parts and installed software), a
part by its key (spare or fitted), a software product (with its media) or a vendor by
its key. Machines that share the name are written one after another into the file.
An existing FILE is replaced, and only once the new one is complete.

Exit codes: 0 success, 1 failure (no such record, the file cannot be written), 2 bad
arguments.
)";

namespace {

// Exit codes as listed in kReportHelp.
enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

void say(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int usage(const QString& message)
{
    // Prints the message and the full help on stderr, and returns 2.
    say(stderr, QStringLiteral("qvozi: %1\n\n").arg(message) + QString::fromUtf8(kReportHelp));
    return Usage;
}

} // namespace

int runReport(const QStringList& args)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        say(stdout, QString::fromUtf8(kReportHelp));
        return Ok;
    }
    // The four record options and the kind each selects; exactly one must be given.
    const std::pair<QString, ReportKind> recordOptions[] = {{QStringLiteral("--machine"), ReportKind::Machine},
        {QStringLiteral("--part"), ReportKind::Part}, {QStringLiteral("--product"), ReportKind::Product},
        {QStringLiteral("--vendor"), ReportKind::Vendor}};
    QString directory, pdf, chosen, value;
    ReportKind kind = ReportKind::Machine;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString argument;
        bool hasArgument = false;
        // Splits at the first '=', so the value may hold more: "--machine=a=b" gives option
        // "--machine" and value "a=b".
        if (option.startsWith(QLatin1String("--")) && option.contains(u'=')) {
            argument = option.mid(option.indexOf(u'=') + 1);
            option = option.left(option.indexOf(u'='));
            hasArgument = true;
        } else if (option.startsWith(QLatin1String("--")) && i + 1 < args.size()) {
            argument = args[++i];
            hasArgument = true;
        }
        // The value consumed above was skipped by ++i, so only free words reach this point and
        // become DIR.
        if (!option.startsWith(u'-')) {
            if (!directory.isEmpty())
                return usage(QStringLiteral("report takes one directory; \"%1\" is one too many.").arg(option));
            directory = option;
            continue;
        }
        // Reached by single-dash words and by a "--" option given last. Both report a missing
        // value before unknown options are checked, so "-x" reads "-x needs a value".
        if (!hasArgument)
            return usage(QStringLiteral("%1 needs a value.").arg(option));
        // A repeated --pdf keeps the last value.
        if (option == QLatin1String("--pdf")) {
            pdf = argument;
            continue;
        }
        bool known = false;
        for (const auto& [name, optionKind] : recordOptions)
            if (option == name) {
                // A second record option is refused even when it repeats the first. For example,
                // "--part 1 --part 2" reports "--part and --part".
                if (!chosen.isEmpty())
                    return usage(QStringLiteral("give one record: %1 and %2 were both given.").arg(chosen, option));
                chosen = option;
                kind = optionKind;
                value = argument;
                known = true;
            }
        if (!known)
            return usage(QStringLiteral("unknown option %1.").arg(option));
    }
    if (directory.isEmpty())
        return usage(QStringLiteral("report needs the directory DIR."));
    if (chosen.isEmpty())
        return usage(QStringLiteral("report needs the record: --machine, --part, --product or --vendor."));
    if (pdf.trimmed().isEmpty())
        return usage(QStringLiteral("report needs the file to write: --pdf FILE."));
    // Parts, products and vendors are looked up by key, so the value must parse as an int: "12"
    // gives key 12, and "12a" is a usage error.
    int key = 0;
    if (kind != ReportKind::Machine) {
        bool ok = false;
        key = value.toInt(&ok);
        if (!ok)
            return usage(QStringLiteral("%1 needs the record's key, a whole number, not \"%2\".").arg(chosen, value));
    } else if (value.isEmpty()) {
        return usage(QStringLiteral("--machine needs the machine's name."));
    }
    if (!databaseExists(directory)) {
        say(stderr, QStringLiteral("qvozi: there is no inventory database in %1.\n").arg(directory));
        return Failed;
    }

    QList<DetailReport> reports;
    {
        Connection connection(directory, QStringLiteral("qvozi-report"));
        if (kind == ReportKind::Machine) {
            // The name is bound as a parameter and compared with SQL "=". Every machine with that
            // name yields a report, in ascending ID order.
            for (const QVariant& id : connection.column(
                     QStringLiteral("SELECT \"ID\" FROM \"Computers\" WHERE \"Name\" = ? ORDER BY \"ID\""), {value}))
                reports << loadDetailReport(connection, kind, id.toInt());
            // No machine with that name gives exit code 1.
            if (reports.isEmpty()) {
                say(stderr, QStringLiteral("qvozi: there is no machine named \"%1\" in %2.\n").arg(value, directory));
                return Failed;
            }
        } else {
            reports << loadDetailReport(connection, kind, key);
            // A missing key does not throw. The report comes back with found false and a message
            // in missing.
            if (!reports.first().found) {
                say(stderr, QStringLiteral("qvozi: %1\n").arg(reports.first().missing));
                return Failed;
            }
        }
    }
    // The page count returned is used only in the summary line.
    const int pages = writeReportsPdf(reports, pdf);
    say(stdout,
        QStringLiteral("Wrote %1 (%2, %3 %4)\n")
            .arg(QDir::cleanPath(QFileInfo(pdf).absoluteFilePath()))
            .arg(reports.size() == 1 ? reports.first().title : QStringLiteral("%1 reports").arg(reports.size()))
            .arg(pages)
            .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
    return Ok;
}
