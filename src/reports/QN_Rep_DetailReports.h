#pragma once

#include "reports/DetailReport.h"
#include "reports/ReportOutput.h"

#include <QVariantList>

class QWidget;

// A detail report of one record, never shown itself: its main query (the record's key bound
// as a parameter) and the device it prints to, preset to the screen.
class TfrmDetailReport {
public:
    virtual ~TfrmDetailReport() = default;

    ReportKind kind() const { return m_kind; }
    // The query that reads the main record, the key bound to it.
    QString mainQuery() const { return reportMainQuery(m_kind); }
    void setKey(int key) { m_key = key; }
    int key() const { return m_key; }
    ReportDevice device = ReportDevice::Screen;

    // Reads the record and its lists from the opened inventory and prints or previews it.
    void print(QWidget* parent);

protected:
    explicit TfrmDetailReport(ReportKind kind) : m_kind(kind) { }

private:
    ReportKind m_kind;
    int m_key = 0;
};

class TfrmComputerDetailsReport : public TfrmDetailReport {
public:
    TfrmComputerDetailsReport();
};

class TfrmPartDetailsReport : public TfrmDetailReport {
public:
    TfrmPartDetailsReport();
};

class TfrmProductDetailReport : public TfrmDetailReport {
public:
    TfrmProductDetailReport();
};

class TfrmVendorDetailReport : public TfrmDetailReport {
public:
    TfrmVendorDetailReport();
};

// Run the report of one record: destination 0 prints it through the print dialog, 1 shows it
// in the preview window; any other value keeps the preset, the preview. Errors are raised to
// the caller's guard.
void RunComputerDetailsReport(int key, int destination, QWidget* parent = nullptr);
void RunPartDetailsReport(int key, int destination, QWidget* parent = nullptr);
void RunProductDetailReport(int key, int destination, QWidget* parent = nullptr);
void RunVendorDetailReport(int key, int destination, QWidget* parent = nullptr);
