/*
 * Helpers that edit dialogs share for loading one row, opening only after loading succeeded, and
 * posting while others may edit the same row. listOnly narrows the table with a filter on the key.
 * listOnlyOrRaise then locates the row to tell a missing row from a loaded one. postAndClose turns
 * a ConflictError from post into a notice, then rejects the dialog, keeps it open with the typed
 * values, or reloads the other user's version.
 */
#include "ui/EditRow.h"

#include "app/Notice.h"
#include "core/AppError.h"
#include "data/Dataset.h"
#include "data/Schema.h"

#include <QDialog>

void listOnly(Dataset& table, const QString& keyField, int key)
{
    // The key is bound as a parameter rather than written into the filter text; only the field
    // name goes through schema::quoted.
    table.setFilter(schema::quoted(keyField) + QStringLiteral(" = ?"), {key});
}

void listOnlyOrRaise(Dataset& table, const QString& keyField, int key, const QString& record)
{
    listOnly(table, keyField, key);
    if (!table.locate(keyField, key))
        throw AppError(QStringLiteral("This %1 no longer exists; it may have been deleted by another user.").arg(record));
}

int execLoaded(QDialog& dialog, const std::function<void()>& load)
{
    bool loaded = false;
    // loaded is set only after load returns, so an exception leaves it false and exec is never
    // reached.
    guarded([&] {
        load();
        loaded = true;
    });
    return loaded ? dialog.exec() : QDialog::Rejected;
}

bool postAndClose(QDialog* dialog, Dataset& row, const EditWording& words, const std::function<void()>& reload)
{
    try {
        row.post(); // nothing is written for an unchanged row
    } catch (const ConflictError& e) {
        if (e.rowDeleted()) {
            ShowNotice(QStringLiteral("This %1 was deleted by another user while you were %2 it, so %3.")
                           .arg(words.record, words.doing, words.whenDeleted),
                false);
            // The row leaves edit state before the dialog closes, so the dataset is not left
            // holding a pending edit.
            row.cancel();
            dialog->reject();
            return false;
        }
        // A result of 2 is the Cancel answer, as in the delete confirmation; it keeps the typed
        // values in edit state. Any other answer drops them and reloads.
        if (ShowNotice(QStringLiteral("This %1 was changed by another user while you were %2 it, so your changes were "
                                      "not saved and nothing of theirs was overwritten.\n\nClick OK to show their "
                                      "version here (what you %3 is replaced), or Cancel to keep what you %3 on screen.")
                           .arg(words.record, words.doing, words.entered),
                true) != 2) {
            row.cancel();
            reload();
        }
        return false;
    }
    dialog->accept();
    return true;
}
