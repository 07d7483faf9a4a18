#pragma once

#include <QString>
#include <utility>
#include <vector>

class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The controls the two vendor dialogs share, in the order of their fields.
struct VendorControls {
    QLineEdit* ebOrganisation;
    QLineEdit* ebContact;
    QLineEdit* ebPhone;
    QLineEdit* ebFax;
    QLineEdit* ebEmail;
    QPlainTextEdit* memPostalAddress;
    QPlainTextEdit* memPhysicalAddress;
    QPlainTextEdit* memNotes;

    template <typename Ui> static VendorControls of(Ui& ui)
    {
        return {ui.ebOrganisation, ui.ebContact, ui.ebPhone, ui.ebFax, ui.ebEmail, ui.memPostalAddress,
            ui.memPhysicalAddress, ui.memNotes};
    }

    // Limits the edits to their fields' sizes.
    void limitLengths() const;
    // The texts as typed, by the "Vendors.DB" field they belong to, in field order.
    std::vector<std::pair<QString, QString>> texts() const;
    void setTexts(const std::vector<std::pair<QString, QString>>& texts) const;
    bool organisationEmpty() const;
};
