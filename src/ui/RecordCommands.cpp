/*
 * Shared closing and deleting steps for record commands. confirmAndDelete reads the key, loads the
 * store call, then drops pending edits and deletes.
 */
#include "ui/RecordCommands.h"

#include "app/Notice.h"
#include "data/Dataset.h"

#include <QDialog>

void rejectDialog(QDialog* dialog)
{
    dialog->done(QDialog::Rejected);
}

void confirmAndDelete(Dataset* list, const QString& kind, const QString& emptyNotice,
    const std::function<std::function<void(qint32)>()>& loadDelete, const QString& keyField)
{
    list->requireOpen();
    // With an empty emptyNotice, an empty list makes the command a silent no-op.
    if (list->isEmpty()) {
        if (!emptyNotice.isEmpty())
            ShowNotice(emptyNotice, false);
        return;
    }
    if (ShowNotice(QStringLiteral("This operation cannot be undone. Are you sure you want to delete this %1?").arg(kind),
            true)
        == 2)
        return;
    // The key is read from the current row before anything can change it.
    const qint32 key = list->value(keyField).toInt();
    const std::function<void(qint32)> remove = loadDelete();
    list->cancel(); // changes typed into a record being deleted are moot
    remove(key);
}
