/*
 * Turns stored machine and part templates into new, unsaved machine and part records, and runs the
 * dialogs that pick a template and then edit the result. The two command functions follow the same
 * path. They run a selection dialog and stop on -1. They fetch the template by key through a store
 * call and copy it with computerFromTemplate or partFromTemplate. They then hand the copy to the
 * new-record dialog. The copy belongs to a local unique_ptr, so it lives until that dialog
 * returns. currentText and currentVendor read a list's current row for preview panes, and
 * machineTemplateTables builds the three linked template tables.
 */
#include "ui/machines/TemplateCommands.h"

#include "data/Dataset.h"
#include "data/Table.h"
#include "records/StoreCalls.h"
#include "ui/machines/QN_Dlg_NewComputer.h"
#include "ui/machines/QN_dlg_NewPart.h"
#include "ui/machines/QN_dlg_SelectComponentTemplate.h"
#include "ui/machines/QN_dlg_SelectComputerTemplate.h"

QString currentText(Dataset* rows, const char* field)
{
    // A closed list and a list with no rows both give an empty string rather than reading a field
    // that has no current row.
    return rows->isActive() && !rows->isEmpty() ? rows->asText(QLatin1String(field)) : QString();
}

QString currentVendor(Dataset* rows, Dataset* vendors)
{
    if (!rows->isActive() || rows->isEmpty() || !vendors || !vendors->isActive())
        return {};
    const QVariant id = rows->value(QStringLiteral("VendorID"));
    // A null VendorID or a negative one means the row names no vendor, so nothing is looked up.
    if (id.isNull() || id.toInt() < 0)
        return {};
    return vendors->lookupValue(QStringLiteral("ID"), id.toInt(), QStringLiteral("Organisation")).toString();
}

std::unique_ptr<TComputer> computerFromTemplate(const TComputerTemplate& source, const QDate& today)
{
    auto computer = std::make_unique<TComputer>();
    computer->Description = source.Description;
    computer->ID = source.ID;
    computer->Notes.SetText(source.Notes.Text());
    computer->Location = source.Location;
    computer->Make = source.Make;
    computer->Model = source.Model;
    computer->Status = source.Status;
    computer->User = source.User;
    computer->VendorID = source.VendorID;
    computer->WarrantyDetails = source.WarrantyDetails;
    computer->NextService = kNoDate;
    // The machine has no next service date, and its purchase date is today, converted by
    // daysFromDate into the day count the record stores.
    computer->PurchaseDate = daysFromDate(today);
    for (int i = 0; i < source.InstallationTemplates.Count(); ++i) {
        const TSoftwareInstallation* entry = source.InstallationTemplates.Items(i);
        // Null entries are skipped, so the machine may end up with fewer installations than the
        // template has entries.
        if (!entry)
            continue;
        auto installation = std::make_unique<TSoftwareInstallation>();
        installation->ComputerID = entry->ComputerID;
        installation->ProductID = entry->ProductID;
        computer->Installations.Add(installation.release());
    }
    for (int i = 0; i < source.PartTemplates.Count(); ++i) {
        const TPartTemplate* entry = source.PartTemplates.Items(i);
        // Each part is built by partFromTemplate with the template entry's own ComputerID as its
        // machine key, and bought on the same day as the machine.
        if (entry)
            computer->Parts.Add(partFromTemplate(*entry, entry->ComputerID, today).release());
    }
    return computer;
}

std::unique_ptr<TPart> partFromTemplate(const TPartTemplate& source, int machineKey, const QDate& today)
{
    auto part = std::make_unique<TPart>();
    part->Description = source.Description;
    part->ID = source.ID;
    part->Notes.SetText(source.Notes.Text());
    part->Make = source.Make;
    part->Model = source.Model;
    part->VendorID = source.VendorID;
    part->WarrantyDetails = source.WarrantyDetails;
    part->ComputerID = machineKey;
    part->PurchaseDate = daysFromDate(today);
    return part;
}

void NewPartFromTemplate(QWidget* parent, int machineKey)
{
    const int chosen = SelectComponentTemplate(parent);
    // A negative key means the dialog was cancelled or nothing was chosen, so no part is made and
    // no dialog opens.
    if (chosen < 0)
        return;
    std::unique_ptr<TPart> part;
    {
        // The template goes before its library is unloaded.
        const auto partTemplate = store::PartTemplateWithID()(chosen);
        part = partFromTemplate(*partTemplate, machineKey, QDate::currentDate());
    }
    ShowNewPartDialog(parent, part.get());
}

void newComputerFromChosenTemplate(QWidget* parent)
{
    const int chosen = SelectComputerTemplate(parent);
    if (chosen < 0)
        return;
    std::unique_ptr<TComputer> computer;
    {
        // The template is only read inside this block. The machine copied from it is what outlives
        // the block and reaches the dialog.
        const auto machineTemplate = store::ComputerTemplateWithID()(chosen);
        computer = computerFromTemplate(*machineTemplate, QDate::currentDate());
    }
    ShowNewComputerDialog(parent, computer.get());
}

MachineTemplateTables machineTemplateTables(QObject* owner, Table* products)
{
    auto* templates = new Table(QStringLiteral("DefaultComputers.DB"), owner);
    templates->setObjectName(QStringLiteral("tblDefComputers"));
    templates->setIndexName(QStringLiteral("ComputerDescription"));
    templates->setRecordCaption(
        QStringLiteral("Machine template"), QStringLiteral("Description"), QStringLiteral("machine template list"));
    auto* parts = new Table(QStringLiteral("DefaultComponents.db"), owner);
    parts->setObjectName(QStringLiteral("tblDefComponents"));
    parts->setIndexName(QStringLiteral("Computer"));
    parts->setRecordCaption(
        QStringLiteral("Template part"), QStringLiteral("Description"), QStringLiteral("machine template's parts"));
    // Parts follow the current template: a parts row belongs to the template whose ID equals the
    // row's ComputerID.
    parts->setMaster(templates, QStringLiteral("ID"), QStringLiteral("ComputerID"));
    auto* software = new Table(QStringLiteral("DefaultInstalledSoftware.db"), owner);
    software->setObjectName(QStringLiteral("tblDefInstalledSoftware"));
    software->setIndexName(QStringLiteral("Computer"));
    software->setRecordCaption(QStringLiteral("Template software"), {}, QStringLiteral("machine template's software"));
    software->setMaster(templates, QStringLiteral("ID"), QStringLiteral("ComputerID"));
    using F = FieldSpec;
    // The four lookup fields take ProductName, Publisher, Version and Platform from the `products`
    // row whose ProductID equals this row's ProductID.
    software->setFields({F::data("ID"), F::data("ComputerID", true), F::data("ProductID", true), F::data("Notes"),
        F::lookup("ProductName", "ProductID", products, "ProductID", "ProductName"),
        F::lookup("Publisher", "ProductID", products, "ProductID", "Publisher"),
        F::lookup("Version", "ProductID", products, "ProductID", "Version"),
        F::lookup("Platform", "ProductID", products, "ProductID", "Platform")});
    return {templates, parts, software};
}
