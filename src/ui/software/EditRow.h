#pragma once

#include <QString>
#include <functional>

class Dataset;

// Narrows an edit dialog's table to the row with this key, so that only that row is read
// however long the table is; before a row is loaded (key -1) it lists none.
void listOnly(Dataset& table, const QString& keyField, int key);

enum class EditPost {
    Saved, // posted, or nothing was changed
    Kept, // another user changed the row: what was typed stays on screen, unsaved
    Reloaded, // another user changed the row: their version is shown now
    Deleted, // another user deleted the row: the edit was cancelled
};

// Saves the row an edit dialog has in edit state (nothing is written when nothing changed).
// If another user changed or deleted the row meanwhile, nothing of theirs is overwritten:
// the user is told, and for a changed row may see their version (reload shows the row
// afresh and puts it into edit state again) or keep what was typed. `record` names the
// record in words ("software product"). Other failures raise, leaving the row in edit state.
EditPost postEdit(Dataset& row, const QString& record, const std::function<void()>& reload);
