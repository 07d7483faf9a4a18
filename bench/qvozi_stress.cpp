// qvozi-stress: several processes edit one inventory at once for a bounded time, through
// the dataset layer (open a table, edit a field, post) and through the store libraries
// (new and deleted vendors, new parts fitted into machines and taken out again); then the
// database is checked against what each process says it committed.
//   qvozi-stress [--processes N] [--seconds S] [--data DIR]
// Without --data it makes a sample inventory of a few hundred machines with qvozi.
// Prints "figure <name> <value> <unit>" lines; exits non-zero when a committed change was
// lost or a process failed.
//
// Each process logs, one line each:
//   E key old new   a post of "Location" on machine `key` succeeded, replacing old by new
//   e key old new   a post of that edit failed in a way that may still have committed it
//   V name / v name a vendor was (or may have been) created
//   X name / x name a vendor was (or may have been) deleted
//   P name / p name a spare part was (or may have been) created
//   L name machine / l name machine  a part was (or may have been) placed (-1: on the shelf)
//   C operations conflicts errors busy-retries   at the end
// A post only succeeds on the value it started from, and every new value is unique, so
// the posts to one machine form one chain from its first value to its last: a logged post
// that is not on the chain, or a chain that does not end at the stored value, lost a change.

#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Table.h"
#include "records/StoreCalls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

void figure(const char* name, double value, const char* unit)
{
    if (std::strcmp(unit, "count") == 0)
        std::printf("figure %s %.0f %s\n", name, value, unit);
    else
        std::printf("figure %s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

void complain(const QString& text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Field values in the log: "~" for blank, else "=" and the text percent-encoded.
QString encode(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("~")
                          : u'=' + QString::fromLatin1(value.toString().toUtf8().toPercentEncoding());
}

QString decode(const QString& text)
{
    return text == QLatin1String("~") ? QString()
                                      : QString::fromUtf8(QByteArray::fromPercentEncoding(text.mid(1).toLatin1()));
}

bool isConflict(const AppError& e)
{
    return e.message().contains(QStringLiteral("by another user"));
}

// ---- One editing process ----

class Worker {
public:
    Worker(const QString& dir, int index, QTextStream& log)
        : m_dir(dir), m_index(index), m_log(log), m_random(quint32(index) * 7919u + 17u)
    {
    }

    void run(double seconds)
    {
        m_machines = Connection::shared(m_dir).column(QStringLiteral("SELECT \"ID\" FROM \"Computers\""));
        Table machines(QStringLiteral("Computers.DB"));
        machines.setDataDirectory(m_dir);
        machines.open();
        QDeadlineTimer deadline(qint64(seconds * 1000));
        while (!deadline.hasExpired()) {
            const int dice = int(m_random.bounded(100));
            try {
                if (dice < 50)
                    editLocation(machines);
                else if (dice < 62)
                    newVendor();
                else if (dice < 70)
                    deleteVendor();
                else if (dice < 80)
                    newPart();
                else
                    movePart();
            } catch (const AppError& e) {
                ++m_errors;
                if (m_errors <= 3)
                    complain(QStringLiteral("process %1: %2").arg(m_index).arg(e.message()));
            }
        }
        machines.close();
        m_log << "C " << m_operations << ' ' << m_conflicts << ' ' << m_errors << ' ' << Connection::busyRetries()
              << '\n';
    }

private:
    QString nextName(const char* kind)
    {
        return QStringLiteral("stress-%1-%2-%3").arg(QLatin1String(kind)).arg(m_index).arg(++m_sequence);
    }

    // Edits "Location" of a machine in a table kept open, as a user at a page does: the
    // edit starts from the stored row, and the "typing" gives others time to get in first.
    void editLocation(Table& machines)
    {
        if (m_operations % 16 == 0)
            machines.refresh();
        machines.moveTo(int(m_random.bounded(machines.rowCount())));
        const std::optional<qint64> key = machines.currentKey();
        try {
            machines.edit(); // refused when another process changed the row since it was read
        } catch (const AppError& e) {
            if (!isConflict(e))
                throw;
            ++m_conflicts;
            return;
        }
        const QVariant old = machines.value(QStringLiteral("Location"));
        const QString value = nextName("loc").mid(7);
        machines.setValue(QStringLiteral("Location"), value);
        QThread::usleep(m_random.bounded(3000));
        try {
            machines.post();
        } catch (const AppError& e) {
            machines.cancel();
            if (!isConflict(e)) {
                m_log << "e " << *key << ' ' << encode(old) << ' ' << encode(value) << '\n';
                throw;
            }
            ++m_conflicts;
            machines.refresh();
            return;
        }
        m_log << "E " << *key << ' ' << encode(old) << ' ' << encode(value) << '\n';
        ++m_operations;
    }

    void newVendor()
    {
        TVendor vendor;
        vendor.Organisation = nextName("vendor");
        vendor.Phone = QStringLiteral("555-0100");
        storeCall(QStringLiteral("V"), vendor.Organisation, [&] { store::NewVendor()(&vendor); });
        m_vendors << vendor.Organisation;
    }

    void deleteVendor()
    {
        if (m_vendors.isEmpty())
            return newVendor();
        const QString name = m_vendors.takeAt(qsizetype(m_random.bounded(quint32(m_vendors.size()))));
        const QVariantList keys = Connection::shared(m_dir).column(
            QStringLiteral("SELECT \"ID\" FROM \"Vendors\" WHERE \"Organisation\" = ?"), {name});
        if (keys.size() != 1)
            throw AppError(QStringLiteral("vendor %1 is stored %2 times").arg(name).arg(keys.size()));
        storeCall(QStringLiteral("X"), name, [&] { store::DeleteVendor()(qint32(keys[0].toInt())); });
    }

    void newPart()
    {
        TPart part;
        part.Description = nextName("part");
        part.ComputerID = -1;
        part.VendorID = -1;
        part.PurchaseDate = kNoDate;
        storeCall(QStringLiteral("P"), part.Description, [&] { store::NewPart()(&part); });
        m_parts[part.Description] = -1;
    }

    // Fits a spare part of this process into a machine, or takes a fitted one out.
    void movePart()
    {
        if (m_parts.empty())
            return newPart();
        auto it = std::next(m_parts.begin(), qsizetype(m_random.bounded(quint32(m_parts.size()))));
        const QVariantList keys = Connection::shared(m_dir).column(
            QStringLiteral("SELECT \"ID\" FROM \"Components\" WHERE \"Description\" = ?"), {it->first});
        if (keys.size() != 1)
            throw AppError(QStringLiteral("part %1 is stored %2 times").arg(it->first).arg(keys.size()));
        const qint32 part = qint32(keys[0].toInt());
        const qint32 machine =
            it->second < 0 ? qint32(m_machines[qsizetype(m_random.bounded(quint32(m_machines.size())))].toInt()) : -1;
        storeCall(QStringLiteral("L"), it->first + u' ' + QString::number(machine), [&] {
            if (machine < 0)
                store::UninstallPart()(part);
            else
                store::InstallPart()(machine, part);
        });
        it->second = machine;
    }

    // Logs a store-library call: as done when it returns, as perhaps done when it fails.
    void storeCall(const QString& tag, const QString& what, const std::function<void()>& call)
    {
        try {
            call();
        } catch (const AppError&) {
            m_log << tag.toLower() << ' ' << what << '\n';
            throw;
        }
        m_log << tag << ' ' << what << '\n';
        ++m_operations;
    }

    QString m_dir;
    int m_index;
    QTextStream& m_log;
    QRandomGenerator m_random;
    QVariantList m_machines;
    QStringList m_vendors;
    std::map<QString, qint32> m_parts; // name -> machine it is in, -1 on the shelf
    int m_sequence = 0;
    quint64 m_operations = 0, m_conflicts = 0, m_errors = 0;
};

int runChild(const QString& dir, int index, double seconds, const QString& logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        complain(QStringLiteral("cannot write %1").arg(logPath));
        return 1;
    }
    QTextStream log(&file);
    SetOpenedInventory(dir);
    Worker(dir, index, log).run(seconds);
    log.flush();
    Connection::closeShared();
    return 0;
}

// ---- The check ----

struct Totals {
    quint64 operations = 0, conflicts = 0, errors = 0, busyRetries = 0, lost = 0;
};

struct Edge {
    QString from, to;
    bool certain;
};

// Compares the database with the logs of every process; returns the changes lost.
quint64 checkLogs(Connection& db, const QStringList& logs, const QHash<qint64, QString>& firstLocations, Totals& totals)
{
    QHash<qint64, std::vector<Edge>> edits;
    std::map<QString, std::pair<bool, bool>> vendors; // name -> (created for sure, deleted for sure)
    std::map<QString, QSet<qint32>> parts; // name -> machines it may be in now
    QSet<QString> maybeVendors, maybeParts;
    for (const QString& path : logs) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&file);
        QString line;
        while (in.readLineInto(&line)) {
            const QStringList f = line.split(u' ');
            const QString tag = f.value(0);
            if (tag == QLatin1String("C") && f.size() == 5) {
                totals.operations += f[1].toULongLong();
                totals.conflicts += f[2].toULongLong();
                totals.errors += f[3].toULongLong();
                totals.busyRetries += f[4].toULongLong();
            } else if (tag.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0 && f.size() == 4) {
                edits[f[1].toLongLong()].push_back({decode(f[2]), decode(f[3]), tag == QLatin1String("E")});
            } else if (tag == QLatin1String("V")) {
                vendors[f[1]].first = true;
            } else if (tag == QLatin1String("X")) {
                vendors[f[1]].second = true;
            } else if (tag == QLatin1String("v") || tag == QLatin1String("x")) {
                maybeVendors << f[1];
            } else if (tag == QLatin1String("P")) {
                parts[f[1]] = {-1};
            } else if (tag == QLatin1String("p")) {
                maybeParts << f[1];
            } else if (tag.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0 && f.size() == 3) {
                QSet<qint32>& places = parts[f[1]];
                if (tag == QLatin1String("L"))
                    places.clear();
                places << f[2].toInt();
            }
        }
    }
    quint64 lost = 0;
    for (const auto& [name, done] : vendors) {
        if (maybeVendors.contains(name))
            continue;
        const int stored =
            int(db.column(QStringLiteral("SELECT 1 FROM \"Vendors\" WHERE \"Organisation\" = ?"), {name}).size());
        if (stored != (done.second ? 0 : 1)) {
            complain(QStringLiteral("vendor %1: stored %2 times").arg(name).arg(stored));
            ++lost;
        }
    }
    for (const auto& [name, places] : parts) {
        if (maybeParts.contains(name))
            continue;
        const QVariantList stored =
            db.column(QStringLiteral("SELECT \"ComputerID\" FROM \"Components\" WHERE \"Description\" = ?"), {name});
        if (stored.size() != 1 || !places.contains(qint32(stored[0].toInt()))) {
            complain(QStringLiteral("part %1: not where it was last put").arg(name));
            ++lost;
        }
    }
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        const std::vector<Edge>& edges = it.value();
        const QVariantList stored =
            db.column(QStringLiteral("SELECT \"Location\" FROM \"Computers\" WHERE \"ID\" = ?"), {it.key()});
        const QString finalValue = stored.value(0).toString();
        // Walk from the first value along the posts, a sure one before a perhaps-done one.
        QString at = firstLocations.value(it.key());
        QSet<QString> visited;
        for (;;) {
            const Edge* next = nullptr;
            for (const Edge& e : edges)
                if (e.from == at && !visited.contains(e.to) && (!next || (e.certain && !next->certain)))
                    next = &e;
            if (!next || (!next->certain && at == finalValue))
                break;
            visited << next->to;
            at = next->to;
        }
        quint64 missing = 0;
        for (const Edge& e : edges)
            if (e.certain && !visited.contains(e.to))
                ++missing;
        if (at != finalValue)
            missing = std::max<quint64>(missing, 1);
        if (missing > 0)
            complain(QStringLiteral("machine %1: %2 posted change(s) lost; stored \"%3\"")
                         .arg(it.key())
                         .arg(missing)
                         .arg(finalValue));
        lost += missing;
    }
    return lost;
}

// ---- The parent ----

int usage(const QString& message)
{
    complain(QStringLiteral("qvozi-stress: %1\nUsage: qvozi-stress [--processes N] [--seconds S] [--data DIR]")
                 .arg(message));
    return 2;
}

bool runTool(const QStringList& args)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qvozi")), args);
    tool.waitForFinished(600000);
    tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

int runParent(int processes, double seconds, QString dir)
{
    QTemporaryDir sample(QDir::tempPath() + QStringLiteral("/qvozi-stress-XXXXXX"));
    if (dir.isEmpty()) {
        dir = sample.filePath(QStringLiteral("inventory"));
        if (!runTool({QStringLiteral("init"), dir}) ||
            !runTool({QStringLiteral("demo"), dir, QStringLiteral("--machines"), QStringLiteral("300")}))
            return 1;
    }
    QHash<qint64, QString> firstLocations;
    {
        Connection db(dir, QStringLiteral("stress-before"));
        QSqlQuery query = db.run(QStringLiteral("SELECT \"ID\", \"Location\" FROM \"Computers\""));
        while (query.next())
            firstLocations.insert(query.value(0).toLongLong(), query.value(1).toString());
    }
    if (firstLocations.isEmpty())
        return usage(QStringLiteral("the inventory in %1 has no machines to edit.").arg(dir));

    QTemporaryDir logDir(QDir::tempPath() + QStringLiteral("/qvozi-stress-logs-XXXXXX"));
    QStringList logs;
    std::vector<std::unique_ptr<QProcess>> children;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < processes; ++i) {
        logs << logDir.filePath(QStringLiteral("process-%1.log").arg(i));
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        child->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), QString::number(i), QStringLiteral("--data"), dir, QStringLiteral("--seconds"),
                QString::number(seconds), QStringLiteral("--log"), logs.back()});
        children.push_back(std::move(child));
    }
    int failed = 0;
    for (auto& child : children) {
        child->waitForFinished(int(seconds * 1000) + 300000);
        if (child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0)
            ++failed;
    }
    const double elapsed = double(clock.elapsed()) / 1000.0;

    Totals totals;
    Connection db(dir, QStringLiteral("stress-after"));
    totals.lost = checkLogs(db, logs, firstLocations, totals);
    figure("processes", processes, "count");
    figure("seconds", elapsed, "s");
    figure("operations", double(totals.operations), "count");
    figure("operations_per_second", double(totals.operations) / elapsed, "ops/s");
    figure("conflicts_refused", double(totals.conflicts), "count");
    figure("busy_retries", double(totals.busyRetries), "count");
    figure("other_errors", double(totals.errors), "count");
    figure("rows_lost", double(totals.lost), "count");
    if (failed > 0)
        complain(QStringLiteral("qvozi-stress: %1 process(es) failed").arg(failed));
    return totals.lost > 0 || failed > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int processes = 4;
    double seconds = 10;
    int child = -1;
    QString dir, log;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& name = args[i];
        if (i + 1 >= args.size())
            return usage(QStringLiteral("%1 needs a value.").arg(name));
        const QString value = args[++i];
        bool ok = true;
        if (name == QLatin1String("--processes"))
            processes = value.toInt(&ok);
        else if (name == QLatin1String("--seconds"))
            seconds = value.toDouble(&ok);
        else if (name == QLatin1String("--data"))
            dir = value;
        else if (name == QLatin1String("--child"))
            child = value.toInt(&ok);
        else if (name == QLatin1String("--log"))
            log = value;
        else
            return usage(QStringLiteral("unknown option %1.").arg(name));
        if (!ok || processes < 1 || processes > 64 || seconds <= 0 || seconds > 3600)
            return usage(QStringLiteral("%1 needs a sensible number, not \"%2\".").arg(name, value));
    }
    try {
        if (child >= 0)
            return runChild(dir, child, seconds, log);
        return runParent(processes, seconds, dir);
    } catch (const std::exception& e) {
        complain(QStringLiteral("qvozi-stress: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
