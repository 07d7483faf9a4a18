#pragma once

#include <QString>

class LicenceSpin;
class LookupEdit;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class Table;
class VendorBox;

// The entry controls the two software media dialogs share, top to bottom, with the
// button beside the vendor box that adds a vendor.
struct MediaControls {
    LookupEdit* ebMedia;
    QLineEdit* ebSerialNumber;
    LicenceSpin* ebLicenses;
    VendorBox* vendor; // cboVendor in the new dialog, leVendor in the edit dialog
    QToolButton* btnNewVendor;
    QPlainTextEdit* memNotes;

    // Limits the edits to their fields' sizes, sets the licence range and gives the form
    // its suggestion query "qryMediaTypes" (used only when "Media Lookups" is on) and its
    // vendor list "tblVendors", which the vendor box shows and the vendor button refreshes.
    // The list is opened by the form's creation.
    Table* setUp(QDialog* form, int maximumLicences) const;
    // Opens the new-vendor dialog; a vendor made there can be chosen at once.
    void newVendor(QDialog* form, Table* vendors) const;
    bool mediaEmpty() const;
    // Why what was typed cannot be saved (licences over the maximum, notes too long),
    // saying so and moving to the box at fault; false when it can.
    bool refused() const;
};
