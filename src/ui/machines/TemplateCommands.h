#pragma once

#include "records/InventoryObjects.h"

#include <QDate>
#include <QVariant>
#include <memory>

class Dataset;
class QObject;
class QWidget;
class Table;

// Making machines and parts from templates.

// The machine templates, in description order, with the parts and the software of the
// current one; the software carries its product's name, publisher, version and platform,
// looked up in `products`. The tables belong to `owner` and are not opened.
struct MachineTemplateTables {
    Table* templates;
    Table* parts;
    Table* software;
};
MachineTemplateTables machineTemplateTables(QObject* owner, Table* products);

// The text of a field of a list's current row; empty on an empty or closed list.
QString currentText(Dataset* rows, const char* field);

// The "Organisation" of the vendor a list's current row names by its "VendorID" in a vendor
// list; empty on an empty or closed list, or when no vendor matches.
QString currentVendor(Dataset* rows, Dataset* vendors);

// A new machine filled from a machine template: its fields, one installation per template
// product and one part per template part, bought on `today`; no name, serial number or next
// service.
std::unique_ptr<TComputer> computerFromTemplate(const TComputerTemplate& source, const QDate& today);

// A new part filled from a part template, for the machine with this key (-1: a spare part),
// bought on `today`; no serial number.
std::unique_ptr<TPart> partFromTemplate(const TPartTemplate& source, int machineKey, const QDate& today);

// Lets the user choose a part template and opens the new-part dialog on a part made from it,
// for the machine with this key (-1: a spare part). Nothing is stored when either is cancelled.
void NewPartFromTemplate(QWidget* parent, int machineKey);

// Lets the user choose a machine template and opens the new-machine dialog on a machine made
// from it, whose saving creates the machine with its parts and software in one store call.
void newComputerFromChosenTemplate(QWidget* parent);
