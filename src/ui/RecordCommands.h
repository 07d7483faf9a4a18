#pragma once

#include "records/StoreLibrary.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class Dataset;
class QDialog;

// Closes a dialog as cancelled.
void rejectDialog(QDialog* dialog);

// Loads a store entry point for a dialog's OK. A library without the entry point closes
// the dialog, since nothing can be made through it, and its error goes on to the caller;
// a library that cannot be loaded leaves the dialog open with what was typed.
template <typename Call> Call loadForDialog(QDialog* dialog)
{
    try {
        return Call();
    } catch (const StoreEntryError&) {
        rejectDialog(dialog);
        throw;
    }
}

// The steps every delete command shares: the empty-list notice (if any), the
// confirmation, and the store call, its library loaded before the row's pending edit is
// dropped (if it cannot be loaded, what was typed stays). Raises the store library's
// errors; bringing the list up to date is the caller's.
void confirmAndDelete(Dataset* list, const QString& kind, const QString& emptyNotice,
    const std::function<std::function<void(qint32)>()>& loadDelete, const QString& keyField = QStringLiteral("ID"));
