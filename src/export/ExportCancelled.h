#pragma once

#include "core/AppError.h"

// An export stopped by its user: nothing was written.
class ExportCancelled : public AppError {
public:
    ExportCancelled() : AppError(QStringLiteral("The export was cancelled; no workbook was written.")) { }
};
