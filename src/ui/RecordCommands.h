#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class Dataset;

// The steps every delete command shares: the empty-list notice (if any), the
// confirmation, and the store call, its library loaded before the row's pending edit is
// dropped (if it cannot be loaded, what was typed stays). Raises the store library's
// errors; bringing the list up to date is the caller's.
void confirmAndDelete(Dataset* list, const QString& kind, const QString& emptyNotice,
    const std::function<std::function<void(qint32)>()>& loadDelete, const QString& keyField = QStringLiteral("ID"));
