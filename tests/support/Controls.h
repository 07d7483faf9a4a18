#pragma once

#include <QAbstractItemView>
#include <QByteArray>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <memory>
#include <stdexcept>
#include <string>

// Finds a window's control by its object name, as a user's view of the window would; a
// missing control ends the test with its name.
template <typename T> T* control(const QObject* form, const char* name)
{
    T* found = form ? form->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        throw std::logic_error(std::string("no control named ") + name);
    return found;
}

template <typename T, typename F> T* control(const std::unique_ptr<F>& form, const char* name)
{
    return control<T>(form.get(), name);
}

// Selects rows of a list, as a user's clicks with Ctrl held would.
inline void selectRows(QAbstractItemView* list, const QList<int>& rows)
{
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}
