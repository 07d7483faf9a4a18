#pragma once

#include <QComboBox>
#include <QPointer>

class Dataset;
class KeyedNames;
class QCompleter;

// A drop-down of the vendors by "Organisation" that yields the chosen vendor's "ID".
// It shows a vendor only when one matches the key; an empty box means -1. Typing
// searches the list; where typing is not accepted, only a choice from the list counts.
// It serves any list of records chosen by name, such as the machines a part can move to.
class VendorBox : public QComboBox {
    Q_OBJECT

public:
    explicit VendorBox(QWidget* parent = nullptr);

    // Lists the rows of a dataset with the fields "ID" and "Organisation", following it as it is re-read.
    void setSource(Dataset* vendors);
    void setVendors(const QList<QPair<int, QString>>& vendors);

    int vendorId() const;
    void setVendorId(int id);

    // With typing accepted the box is editable and completes what is typed.
    void setAcceptsTyping(bool accepts);
    bool acceptsTyping() const { return isEditable(); }

    // Takes what was typed as the user's choice (the vendor of that name, else the first
    // whose name begins with it; empty means none), as leaving the box does. False when the
    // text names no vendor.
    bool commitTyped();

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Without typing, Delete or Backspace empties the box (no vendor).
    void keyPressEvent(QKeyEvent* event) override;

Q_SIGNALS:
    void vendorChosen(int id); // the user chose a vendor, or emptied the box (-1)
    void edited(); // the user started changing the box

private:
    void reload();
    void report(int id);

    KeyedNames* m_names;
    QPointer<Dataset> m_source;
    QPointer<QCompleter> m_completer;
    bool m_filling = false;
    int m_reported = -1;
    int m_key = -1; // the vendor the box stands for, kept while its list is refilled
};
