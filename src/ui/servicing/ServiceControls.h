#pragma once

#include <QString>

class DateBox;
class LookupEdit;
class Query;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QToolButton;
class Table;
class VendorBox;

// The controls the new and edit service-log dialogs share, top to bottom.
struct ServiceControls {
    QLineEdit* ebComputer;
    QLineEdit* ebItem;
    DateBox* ebServiceDate;
    QToolButton* btnNewVendor;
    VendorBox* leVendor;
    LookupEdit* leTechnician;
    QCheckBox* chkDone;
    QLabel* labRepairDate;
    DateBox* ebRepairDate;
    QPlainTextEdit* memDetails;

    template <typename Ui> static ServiceControls of(Ui& ui)
    {
        return {ui.ebComputer, ui.ebItem, ui.ebServiceDate, ui.btnNewVendor, ui.leVendor, ui.leTechnician, ui.chkDone,
            ui.labRepairDate, ui.ebRepairDate, ui.memDetails};
    }

    // Gives the controls their behaviour: grey name boxes that Tab skips, date boxes that
    // start at today, a vendor box taking only a choice from its list, the technician
    // limited to its field's size, and the repair date shown only while "Completed" is ticked.
    void setUp(QDialog* dialog) const;

    // The vendors table and the technician suggestions of a dialog, over the opened
    // inventory. The vendors are listed in the box once the table is open; the
    // suggestions are offered only while "Service Lookups" is on.
    static Table* makeVendors(QObject* owner);
    static Query* makeTechnicians(QObject* owner);
    void offerVendors(Table* vendors) const;
    void offerTechnicians(Query* technicians) const;

    // Puts the name of the machine and of the item (a part, or a software product, which
    // takes precedence) into their boxes, for the keys that are 0 or more; a box whose
    // record no longer exists is left as it was.
    void nameItem(int computerId, int itemId, int softwareId) const;

    void showRepairDate(bool shown) const;

    // Whether OK may store what is entered; otherwise tells the user what is missing or
    // wrong (no vendor, a text that is not a date, details too long) and returns false.
    // The repair date is checked when it will be stored.
    bool entriesAccepted(bool repairDateStored) const;

    // The texts of the refusals, as the user sees them.
    static QString vendorRequiredText();
};
