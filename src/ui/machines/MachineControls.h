#pragma once

#include <QString>
#include <functional>

class Dataset;
class DateBox;
class LookupEdit;
class QComboBox;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class Query;
class TComputer;
class TPart;
class VendorBox;

// The entry controls that the new and edit dialogs of machines share, and those that the
// new and edit dialogs of parts share: setting them up, filling them from a record or a
// row, and handing back what was typed.

// The machine dialogs' entry controls, top to bottom.
struct MachineControls {
    QLineEdit* ebName;
    LookupEdit* ebDescription;
    QLineEdit* ebSerialNumber;
    LookupEdit* ebLocation;
    LookupEdit* ebUser;
    DateBox* deNextService;
    QToolButton* btnNewVendor;
    VendorBox* leVendor;
    LookupEdit* ebMake;
    LookupEdit* ebModel;
    DateBox* deDatePurchased;
    LookupEdit* ebWarrantyDetails;
    QComboBox* cboStatus;
    QPlainTextEdit* memNotes;

    template <typename Ui> static MachineControls of(Ui& ui)
    {
        return {ui.ebName, ui.ebDescription, ui.ebSerialNumber, ui.ebLocation, ui.ebUser, ui.deNextService,
            ui.btnNewVendor, ui.leVendor, ui.ebMake, ui.ebModel, ui.deDatePurchased, ui.ebWarrantyDetails, ui.cboStatus,
            ui.memNotes};
    }

    // Length limits, the clear buttons, the status choices and the new-vendor button's look;
    // the purchase date starts at today or empty.
    void prepare(bool purchaseDefaultsToday) const;
    // Makes the suggestion queries (qryDescription ...) over the machines, owned by `owner`,
    // and gives them to the lookup edits when `offered`; otherwise the lists stay empty.
    void suggest(QObject* owner, bool offered) const;

    bool nameEmpty() const;
    // Shows a notice about the first entry that cannot be saved as typed (a date that is
    // not a date, a vendor name that names no vendor, notes too long) and puts the focus
    // there; false then.
    bool entriesSaveable() const;

    void showRecord(const TComputer& computer) const;
    // Fills the record from the controls; the parts it carries get the machine's purchase date.
    void fillRecord(TComputer& computer) const;
    void showRow(Dataset& computers) const;
    void writeRow(Dataset& computers) const;
};

// The part dialogs' entry controls, top to bottom.
struct PartControls {
    LookupEdit* ebDescription;
    LookupEdit* ebMake;
    LookupEdit* ebModel;
    QLineEdit* ebSerialNumber;
    DateBox* ebPurchaseDate;
    LookupEdit* ebWarrantyDetails;
    QToolButton* btnNewVendor;
    VendorBox* leVendor;
    QPlainTextEdit* memNotes;

    template <typename Ui> static PartControls of(Ui& ui)
    {
        return {ui.ebDescription, ui.ebMake, ui.ebModel, ui.ebSerialNumber, ui.ebPurchaseDate, ui.ebWarrantyDetails,
            ui.btnNewVendor, ui.leVendor, ui.memNotes};
    }

    // Length limits, the clear button, the vendor box (a choice from the list only) and the
    // new-vendor button's look; the purchase date defaults to today.
    void prepare() const;
    // Makes the suggestion queries over the parts, owned by `owner`; see MachineControls.
    void suggest(QObject* owner, bool offered) const;

    bool descriptionEmpty() const;
    bool entriesSaveable() const;

    void showRecord(const TPart& part) const;
    // Fills the record from the controls; its ComputerID stays as it is.
    void fillRecord(TPart& part) const;
    // A blank purchase date shows today's date.
    void showRow(Dataset& parts) const;
    void writeRow(Dataset& parts) const;
};

// The vendors by "Organisation" for a vendor box, over the opened inventory.
Query* vendorListQuery(QObject* owner);

// The new-vendor button: opens the new-vendor dialog, then re-reads the vendor list. A
// vendor added there empties the box, so that it can be chosen; after Cancel the box keeps
// its choice.
void addVendorFor(QWidget* dialog, VendorBox* box, Dataset* vendors);
