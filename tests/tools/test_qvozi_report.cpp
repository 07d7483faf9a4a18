/*
 * Tests "qvozi report", which writes one PDF report for a machine, part, product or vendor. SetUp
 * builds an inventory with init and a demo of 6 machines using seed 3, then reads the first
 * machine name and the lowest part, product and vendor keys through a Connection. Each report is
 * then turned back into text with the external pdftotext tool so that its title, page footer and
 * machine name can be checked. A second test runs bad argument lists and missing records and
 * checks that the exit code, the message and an existing output file are left as expected.
 */
#include "TestEnvironment.h"
#include "ToolRun.h"
#include "data/Database.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Runs pdftotext with "-" as the output, so the text arrives on stdout, and waits up to 60 s. If
// the tool is absent or fails, whatever was read (possibly nothing) is returned, and the contains
// checks then fail.
QString pdfText(const QString& file)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {file, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "qvozi report" over a small sample inventory.
class QvoziReport : public ::testing::Test {
protected:
    TempDir dir;
    QString data;
    QString machine, part, product, vendor; // a name, and keys
    QString pdf;

    void SetUp() override
    {
        data = dir.path() + QStringLiteral("/inventory");
        pdf = dir.path() + QStringLiteral("/out.pdf");
        ASSERT_EQ(qvozi({"init", data}).exitCode, 0);
        ASSERT_EQ(qvozi({"demo", data, "--machines", "6", "--seed", "3"}).exitCode, 0);
        Connection connection(data, QStringLiteral("test-report"));
        // Yields the first value of the query's column, or an empty string when there are no rows;
        // the ASSERT below catches a demo that produced an empty table.
        const auto first = [&connection](const char* sql) {
            const QVariantList values = connection.column(QString::fromUtf8(sql));
            return values.isEmpty() ? QString() : values.first().toString();
        };
        machine = first("SELECT Name FROM Computers ORDER BY ID LIMIT 1");
        part = first("SELECT ID FROM Components ORDER BY ID LIMIT 1");
        product = first("SELECT ProductID FROM SoftwareProducts ORDER BY ProductID LIMIT 1");
        vendor = first("SELECT ID FROM Vendors ORDER BY ID LIMIT 1");
        ASSERT_FALSE(machine.isEmpty() || part.isEmpty() || product.isEmpty() || vendor.isEmpty());
    }
};

TEST_F(QvoziReport, WritesEachKindOfReport)
{
    // Each case holds the option, a pointer to the fixture field filled in SetUp, and the title
    // the PDF must show.
    const struct {
        const char* option;
        QString* value;
        const char* title;
    } cases[] = {{"--machine", &machine, "Machine Details"}, {"--part", &part, "Part Details"},
        {"--product", &product, "Product Details"}, {"--vendor", &vendor, "Vendor Details"}};
    for (const auto& c : cases) {
        // Removes the previous case's PDF so that a stale file cannot satisfy this case.
        QFile::remove(pdf);
        const ToolRun run = qvozi({"report", data, QString::fromUtf8(c.option), *c.value, "--pdf", pdf});
        EXPECT_EQ(run.exitCode, 0) << c.option << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Wrote "))) << run.out.toStdString();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << c.option << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of"))) << text.toStdString();
    }
    // The machine report names the machine it was asked for.
    ASSERT_EQ(qvozi({"report", data, "--machine=" + machine, "--pdf=" + pdf}).exitCode, 0);
    EXPECT_TRUE(pdfText(pdf).contains(machine));
}

TEST_F(QvoziReport, RefusesBadArgumentsAndMissingRecordsWithoutTouchingTheFile)
{
    // An existing file holding "earlier" lets the test show that no failing case writes to or
    // truncates the output.
    QFile keep(pdf);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("earlier");
    keep.close();
    // The first seven cases are argument errors (exit 2) and the last three are records or
    // inventories that do not exist (exit 1). The machine name containing quotes and OR text must
    // find no machine.
    const struct {
        QStringList args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"report", data, "--pdf", pdf}, 2, "needs the record"},
        {{"report", data, "--vendor", vendor}, 2, "--pdf FILE"},
        {{"report", data, "--vendor", vendor, "--part", part, "--pdf", pdf}, 2, "give one record"},
        {{"report", data, "--part", "two", "--pdf", pdf}, 2, "whole number"},
        {{"report", data, "--colour", "red", "--pdf", pdf}, 2, "unknown option --colour"},
        {{"report", "--vendor", vendor, "--pdf", pdf}, 2, "needs the directory"},
        {{"report", data, "--vendor"}, 2, "needs a value"},
        {{"report", data, "--machine", "NO-SUCH-MACHINE' OR '1'='1", "--pdf", pdf}, 1, "no machine named"},
        {{"report", data, "--part", "999999", "--pdf", pdf}, 1, "There is no part with the key 999999"},
        {{"report", dir.path() + "/nothing", "--vendor", vendor, "--pdf", pdf}, 1, "no inventory database"},
    };
    for (const auto& c : cases) {
        const ToolRun run = qvozi(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
    }
    // After all the cases, the file still holds only what was written before them.
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("earlier"));
}

} // namespace
