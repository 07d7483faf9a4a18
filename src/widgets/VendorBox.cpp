#include "widgets/VendorBox.h"

#include "data/Dataset.h"

#include <QAbstractListModel>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <vector>

// The box's entries: names with their keys, replaced all at once, so that a list of a
// hundred thousand machines fills in a few milliseconds.
class KeyedNames : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(const QList<QPair<int, QString>>& entries)
    {
        beginResetModel();
        m_entries.assign(entries.begin(), entries.end());
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_entries.size()))
            return {};
        const auto& [key, name] = m_entries[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return name;
        if (role == Qt::UserRole)
            return key;
        return {};
    }

private:
    std::vector<QPair<int, QString>> m_entries;
};

VendorBox::VendorBox(QWidget* parent) : QComboBox(parent), m_names(new KeyedNames(this))
{
    setModel(m_names);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    setAcceptsTyping(true);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_filling) {
            Q_EMIT edited();
            report(itemData(index).toInt());
        }
    });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            m_key = index < 0 ? -1 : itemData(index).toInt();
    });
}

void VendorBox::setAcceptsTyping(bool accepts)
{
    if (accepts && isEditable() && m_completer && completer() == m_completer)
        return; // already set up for typing
    setEditable(accepts);
    if (!accepts)
        return;
    lineEdit()->setClearButtonEnabled(false);
    auto* completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setFilterMode(Qt::MatchStartsWith);
    setCompleter(completer);
    m_completer = completer;
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
        [this](const QModelIndex&) { commitTyped(); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, &VendorBox::commitTyped);
    connect(lineEdit(), &QLineEdit::textEdited, this, &VendorBox::edited);
}

void VendorBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Entering the box selects the name shown, so that typing searches afresh instead of
    // adding to it; selected after the click that brought the focus has placed the cursor.
    if (isEditable() && event->reason() != Qt::PopupFocusReason)
        QMetaObject::invokeMethod(lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
}

void VendorBox::keyPressEvent(QKeyEvent* event)
{
    if (!isEditable() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier) {
        if (currentIndex() >= 0) {
            Q_EMIT edited();
            setCurrentIndex(-1);
            report(-1);
        }
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool VendorBox::commitTyped()
{
    if (m_filling || !isEditable())
        return true;
    const QString text = currentText().trimmed();
    // The vendor of that name, else the first whose name begins with what was typed.
    int index = text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString);
    if (index < 0 && !text.isEmpty())
        index = findText(text, Qt::MatchStartsWith);
    if (index >= 0) {
        setCurrentIndex(index);
        report(itemData(index).toInt());
    } else if (text.isEmpty()) {
        setCurrentIndex(-1);
        report(-1);
    } else {
        return false; // text that names no vendor is left for the user to correct; the key is unchanged
    }
    return true;
}

void VendorBox::report(int id)
{
    // One choice is reported once, however many of the combo's signals announce it.
    m_key = id;
    if (id == m_reported)
        return;
    m_reported = id;
    Q_EMIT vendorChosen(id);
}

void VendorBox::setSource(Dataset* vendors)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = vendors;
    if (vendors)
        connect(vendors, &Dataset::rowsReset, this, &VendorBox::reload);
    reload();
}

void VendorBox::reload()
{
    QList<QPair<int, QString>> list;
    if (m_source && m_source->isActive()) {
        const int count = m_source->rowCount();
        list.reserve(count);
        for (int row = 0; row < count; ++row)
            list.append({m_source->valueAt(row, QStringLiteral("ID")).toInt(),
                m_source->valueAt(row, QStringLiteral("Organisation")).toString()});
    }
    setVendors(list);
}

void VendorBox::setVendors(const QList<QPair<int, QString>>& vendors)
{
    // The vendor the box stands for stays chosen, even one set before the list was filled.
    const int keep = m_key;
    m_filling = true;
    m_names->reset(vendors);
    m_filling = false;
    setVendorId(keep);
}

int VendorBox::vendorId() const
{
    const int index = currentIndex();
    if (index < 0)
        return -1;
    if (isEditable() && currentText().compare(itemText(index), Qt::CaseInsensitive) != 0)
        return -1;
    return itemData(index).toInt();
}

void VendorBox::setVendorId(int id)
{
    m_filling = true;
    const int index = id < 0 ? -1 : findData(id);
    m_key = id < 0 ? -1 : id;
    m_reported = index < 0 ? -1 : id;
    setCurrentIndex(index);
    if (index < 0 && isEditable())
        setEditText(QString());
    m_filling = false;
}
