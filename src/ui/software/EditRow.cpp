/*
 * Narrows an edit dialog's table to one row and saves that row. A conflict with another user's
 * change or deletion becomes a notice and one of the EditPost outcomes, while other failures pass
 * to the caller.
 */
#include "ui/software/EditRow.h"

#include "app/Notice.h"
#include "data/Dataset.h"
#include "data/Schema.h"

void listOnly(Dataset& table, const QString& keyField, int key)
{
    // The key goes in as a bound parameter, not as text in the filter, and the field name goes
    // through schema::quoted.
    table.setFilter(schema::quoted(keyField) + QStringLiteral(" = ?"), {key});
}

EditPost postEdit(Dataset& row, const QString& record, const std::function<void()>& reload)
{
    try {
        row.checkBrowseMode(); // posts a changed row, cancels an unchanged one
        return EditPost::Saved;
    } catch (const ConflictError& e) {
        // A deleted row has nothing to reload, so the user is only told and the edit is dropped.
        if (e.rowDeleted()) {
            ShowNotice(QStringLiteral("This %1 was deleted by another user while you were editing it, so your "
                                      "changes could not be saved.")
                           .arg(record),
                false);
            row.cancel();
            return EditPost::Deleted;
        }
        // The code takes a result of 2 from this choice as Cancel, which returns at once and
        // leaves the row in edit state with what was typed.
        if (ShowNotice(QStringLiteral("This %1 was changed by another user while you were editing it, so your "
                                      "changes were not saved and nothing of theirs was overwritten.\n\nClick OK to "
                                      "show their version here (what you typed is replaced), or Cancel to keep what "
                                      "you typed on screen.")
                           .arg(record),
                true) == 2)
            return EditPost::Kept;
        // Cancelling first drops the typed values, so reload starts again from the row as stored.
        row.cancel();
        reload();
        return EditPost::Reloaded;
    }
}
