#pragma once

#include "reports/DetailReport.h"

class QWidget;

// Where a report goes: the printer, through the print dialog, or the screen, in the preview
// window, which returns when the user closes it.
enum class ReportDevice { Printer, Screen };

// The help topic of the print dialog and the preview window.
inline constexpr int kReportHelpContext = 320;

// Prints or previews the reports, each on pages of its own. Tests never see a dialog: with the
// notice seam recording, the pages are drawn into memory and the job is recorded instead
// ("Printer: Machine Details #12, 2 pages"). Raises AppError when the pages cannot be drawn.
void outputReports(const QList<DetailReport>& reports, ReportDevice device, QWidget* parent = nullptr);
