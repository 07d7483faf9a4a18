#pragma once

#include "data/RepairProtocol.h"
#include "data/Schema.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <string>
#include <vector>

// The work of the repair library: checks the inventory database against the table
// structures it was given and repairs what differs or is damaged.

namespace tablerepair {

// A table as its structure procedure described it. The names live in `names`, which the
// description's const char* members point into.
struct DescribedTable {
    std::deque<std::string> names; // stable storage for the texts
    schema::TableDef def{"", "", {}, {}, {}};
    int declaredFields = 0;
    int declaredIndexes = 0;
    int declaredChecks = 0;
    std::vector<int> requiredFields; // from the required checks, 1-based
    const char* keep(const std::string& text)
    {
        names.push_back(text);
        return names.back().c_str();
    }
};

struct Outcome {
    QStringList changes; // what was repaired
    QStringList problems; // what was found (when only checking) or could not be repaired
    QStringList touchedTables; // tables repaired or found wrong, by name
    QString damagedCopy; // the copy kept of a damaged database file, if one was made
};

// Checks (and unless checkOnly, repairs) the database of the data directory.
Outcome checkInventory(
    const QString& dataDirectory, std::deque<DescribedTable>& tables, bool checkOnly, const repair::Session& session);

} // namespace tablerepair
