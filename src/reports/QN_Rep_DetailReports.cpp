/*
 * Runs one detail report per record kind. Each Run function makes the matching form, sets its key
 * and maps the destination code to a device. print then reads the record through the shared
 * inventory connection and passes the single report to outputReports.
 */
#include "reports/QN_Rep_DetailReports.h"

#include "core/Settings.h"
#include "data/Database.h"

#include <memory>

void TfrmDetailReport::print(QWidget* parent)
{
    // The record is read only now, at print time, from the inventory folder in the settings, so
    // the key must already be set.
    const DetailReport report = loadDetailReport(Connection::shared(InventoryDirectory()), m_kind, m_key);
    outputReports({report}, device, parent);
}

TfrmComputerDetailsReport::TfrmComputerDetailsReport()
    : TfrmDetailReport(ReportKind::Machine)
{
}

TfrmPartDetailsReport::TfrmPartDetailsReport()
    : TfrmDetailReport(ReportKind::Part)
{
}

TfrmProductDetailReport::TfrmProductDetailReport()
    : TfrmDetailReport(ReportKind::Product)
{
}

TfrmVendorDetailReport::TfrmVendorDetailReport()
    : TfrmDetailReport(ReportKind::Vendor)
{
}

namespace {

template <class Form>
void run(int key, int destination, QWidget* parent)
{
    // The form is freed when this returns, also when printing fails.
    const auto form = std::make_unique<Form>();
    form->setKey(key);
    if (destination == 0)
        form->device = ReportDevice::Printer;
    else if (destination == 1)
        form->device = ReportDevice::Screen;
    form->print(parent);
}

} // namespace

void RunComputerDetailsReport(int key, int destination, QWidget* parent)
{
    // The four Run functions differ only in their form type, and that type alone fixes the report
    // kind.
    run<TfrmComputerDetailsReport>(key, destination, parent);
}

void RunPartDetailsReport(int key, int destination, QWidget* parent)
{
    run<TfrmPartDetailsReport>(key, destination, parent);
}

void RunProductDetailReport(int key, int destination, QWidget* parent)
{
    run<TfrmProductDetailReport>(key, destination, parent);
}

void RunVendorDetailReport(int key, int destination, QWidget* parent)
{
    run<TfrmVendorDetailReport>(key, destination, parent);
}
