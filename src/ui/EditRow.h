#pragma once

#include <QString>
#include <functional>

class Dataset;
class QDialog;

// Narrows an edit dialog's table to the row with this key, so that only that row is read
// however long the table is; before a row is loaded (key -1) it lists none.
void listOnly(Dataset& table, const QString& keyField, int key);

// Lists only the row with this key and makes it current; raises "This <record> no longer
// exists; ..." when another user has deleted it.
void listOnlyOrRaise(Dataset& table, const QString& keyField, int key, const QString& record);

// Shows a dialog modally once `load` has filled it; when loading fails (its error is shown)
// the dialog is not shown and the result is Rejected.
int execLoaded(QDialog& dialog, const std::function<void()>& load);

// How an edit dialog speaks of its record when another user got there first.
struct EditWording {
    QString record; // "machine", "service log"
    QString doing = QStringLiteral("editing");
    QString whenDeleted = QStringLiteral("your changes could not be saved");
    QString entered = QStringLiteral("typed");
};

// Saves the row an edit dialog holds in edit state and closes the dialog as accepted; true
// when saved. If another user changed or deleted the row meanwhile, nothing of theirs is
// overwritten: the user is told; for a deleted row the dialog closes as cancelled, for a
// changed one the user may see their version (`reload` shows the row afresh in edit state)
// or keep what was typed, and the dialog stays open. Other failures (a refused entry) raise,
// leaving the row in edit state and the dialog open.
bool postAndClose(QDialog* dialog, Dataset& row, const EditWording& words, const std::function<void()>& reload);
