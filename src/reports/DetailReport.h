#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// What one detail report shows: the title, the caption/value rows of its detail band and
// the lists below them. Filled from the inventory by loadDetailReport, drawn by
// ReportRenderer. All positions are millimetres from the left edge of the printable area.

enum class ReportKind { Machine, Part, Product, Vendor };

struct ReportField {
    enum class Placement {
        Beside, // the value to the right of its caption, wrapped when long
        Below, // the value on the lines below its caption, across the whole width
        Box, // beside its caption in a box of fixed height (the rest is elided)
    };
    QString caption;
    QString value;
    Placement placement = Placement::Beside;
    double captionX = 1.323;
    double valueX = 27.252;
    double boxHeight = 0; // for Box
};

struct ReportColumn {
    QString caption;
    double x = 0;
};

// A list under the detail rows: a heading, its column headings and one line per row.
struct ReportList {
    QString heading;
    QList<ReportColumn> columns;
    QList<QStringList> rows; // one text per column
};

// Records of a list each shown as a block of caption/value rows under a rule (a product's media).
struct ReportBlocks {
    QString heading;
    QList<QList<ReportField>> blocks;
};

struct DetailReport {
    ReportKind kind = ReportKind::Machine;
    QString title; // "Machine Details"
    int key = 0;
    bool found = false; // false: no record has the key; `missing` says so
    QString missing;
    QString name; // the record's name, for messages and file names
    QList<ReportField> fields;
    QList<ReportList> lists;
    QList<ReportBlocks> blockLists;
};

// The title of a report kind, as printed ("Machine Details").
QString reportTitle(ReportKind kind);
// The query that reads a report's main record, its key bound as the one parameter.
QString reportMainQuery(ReportKind kind);
// The kind of record in words, for messages ("machine", "spare part").
QString reportRecordWord(ReportKind kind);

// Reads the record with the key and its lists through the connection; a key that names no
// record gives a report with found false. Raises AppError when the inventory cannot be read.
DetailReport loadDetailReport(const Connection& connection, ReportKind kind, int key);

// A date as the reports print it: the locale's short date with a four-digit year; empty for
// a blank field.
QString reportDateText(const QVariant& stored);
