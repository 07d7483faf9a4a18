#include "widgets/DataControls.h"

#include "app/Notice.h"
#include "core/AppError.h"
#include "data/DataSource.h"
#include "data/Schema.h"
#include "widgets/DateBox.h"
#include "widgets/VendorBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QValidator>
#include <memory>
#include <utility>

namespace {

// The link between one control and one field; a child of the control.
class FieldLink : public QObject {
public:
    FieldLink(DataSource* source, QWidget* control, const QString& fieldName)
        : QObject(control), m_source(source), m_control(control), m_field(fieldName)
    {
        connect(source, &DataSource::datasetChanged, this, &FieldLink::attach);
        attachControl();
        attach();
    }

private:
    void attach()
    {
        if (m_dataset)
            disconnect(m_dataset, nullptr, this, nullptr);
        // A date or vendor box hands over what is typed before a post; the handler goes with this link.
        m_handover.reset();
        m_handover = std::make_unique<QObject>();
        m_dataset = m_source->dataset();
        if (m_dataset) {
            connect(m_dataset, &Dataset::currentChanged, this, &FieldLink::load);
            connect(m_dataset, &Dataset::stateChanged, this, &FieldLink::load);
            connect(m_dataset, &Dataset::fieldChanged, this, &FieldLink::load);
            connect(m_dataset, &Dataset::lookupsChanged, this, [this] {
                if (const Field* f = field(); f && f->kind == FieldKind::Lookup)
                    load();
            });
            if (auto* box = qobject_cast<DateBox*>(m_control))
                m_dataset->on(DatasetEvent::UpdateRecord, m_handover.get(), [this, box](Dataset&) { flushDate(box); });
            if (auto* box = qobject_cast<VendorBox*>(m_control))
                m_dataset->on(DatasetEvent::UpdateRecord, m_handover.get(), [this, box](Dataset&) {
                    if (!box->commitTyped())
                        throw AppError(QStringLiteral("No vendor is named '%1'. Choose one from the list for %2, or "
                                                      "empty the box for none.")
                                           .arg(box->currentText().trimmed(), caption()));
                });
        }
        load();
    }

    const Field* field() const { return m_dataset && m_dataset->isActive() ? m_dataset->findField(m_field) : nullptr; }
    QString caption() const
    {
        const Field* f = field();
        return f ? f->caption : m_field;
    }

    bool editable() const
    {
        const Field* f = field();
        return f && f->kind == FieldKind::Data && !f->readOnly && m_dataset->table();
    }

    void attachControl()
    {
        if (auto* edit = qobject_cast<QLineEdit*>(m_control)) {
            connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { write(text); });
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(m_control)) {
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
                if (!m_loading)
                    write(memo->toPlainText());
            });
        } else if (auto* date = qobject_cast<DateBox*>(m_control)) {
            connect(date, &DateBox::edited, this, [this] { guarded([this] { beginEdit(); }); });
            connect(date, &DateBox::dateChanged, this,
                [this](const QDate& d) { write(d.isValid() ? QVariant(d) : QVariant()); });
            connect(date, &DateBox::invalidDate, this, [this](const QString& text) {
                ShowErrorBox(QStringLiteral("'%1' is not a valid date for %2; the date is left as it was.")
                                 .arg(text, caption()));
                load();
            });
        } else if (auto* vendor = qobject_cast<VendorBox*>(m_control)) {
            connect(vendor, &VendorBox::vendorChosen, this, [this](int id) { write(id); });
            connect(vendor, &VendorBox::edited, this, [this] { guarded([this] { beginEdit(); }); });
        } else if (auto* spin = qobject_cast<QSpinBox*>(m_control)) {
            connect(spin, &QSpinBox::valueChanged, this, [this](int value) {
                if (!m_loading)
                    write(value);
            });
        } else if (auto* combo = qobject_cast<QComboBox*>(m_control)) {
            connect(combo, &QComboBox::currentTextChanged, this, [this](const QString& text) {
                if (!m_loading)
                    write(text);
            });
        }
    }

    // The user started changing the control: the row enters edit state without the
    // control being reloaded under the user's fingers. If the row changed elsewhere since
    // it was shown, the edit is refused and the control shows the row as it is now.
    void beginEdit()
    {
        if (!m_dataset || m_dataset->isEditing())
            return;
        const bool writing = std::exchange(m_writing, true);
        try {
            m_dataset->edit();
        } catch (...) {
            m_writing = writing;
            load();
            throw;
        }
        m_writing = writing;
    }

    void write(const QVariant& value)
    {
        if (m_loading || !m_dataset)
            return;
        m_writing = true;
        QString problem;
        try {
            beginEdit();
            m_dataset->setValue(m_field, value);
        } catch (...) {
            problem = exceptionMessage(std::current_exception());
        }
        m_writing = false;
        if (!m_dataset || !m_dataset->isEditing())
            load(); // the edit was refused: show the stored value again, before saying why
        if (!problem.isEmpty())
            ShowErrorBox(problem);
    }

    void flushDate(DateBox* box)
    {
        const std::optional<QDate> parsed = box->parsedDate();
        if (!parsed) {
            box->markInvalidReported(); // said once, here, not again when the box loses focus
            throw AppError(QStringLiteral("'%1' is not a valid date for %2.").arg(box->lineEdit()->text(), caption()));
        }
        const QVariant value = parsed->isValid() ? QVariant(*parsed) : QVariant();
        const QVariant stored = m_dataset->value(m_field);
        if (stored.isNull() != value.isNull() || (!value.isNull() && stored.toDate() != value.toDate()))
            m_dataset->setValue(m_field, value);
    }

    void load()
    {
        // While the control writes, the dataset's echo of that change must not overwrite it.
        if (!m_control || m_writing)
            return;
        m_loading = true;
        const Field* f = field();
        QVariant value;
        if (f)
            value = m_dataset->value(m_field);
        const bool readOnly = !editable();
        // A list that could not be read offers nothing to type into.
        m_control->setEnabled(m_dataset && m_dataset->isActive());
        if (auto* edit = qobject_cast<QLineEdit*>(m_control)) {
            if (f)
                limitLength(edit, f->size);
            const QString text = value.toString();
            if (edit->text() != text) {
                edit->setText(text);
                if (!edit->hasFocus())
                    edit->setCursorPosition(0); // a long value shows its beginning
            }
            edit->setReadOnly(readOnly);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(m_control)) {
            // A note longer than a memo takes (brought in from elsewhere) is shown in part
            // and cannot be edited here: laying out all of it could hang the window, and
            // posting the part shown would lose the rest.
            QString text = value.toString();
            const bool tooLong = text.size() > schema::kMemoCharacters;
            if (tooLong)
                text = text.left(schema::kMemoCharacters) +
                    QStringLiteral("\n\n[This note is too long to show or edit here: only its first %1 of %2 "
                                   "characters are shown.]")
                        .arg(schema::kMemoCharacters)
                        .arg(value.toString().size());
            if (memo->toPlainText() != text)
                memo->setPlainText(text);
            memo->setReadOnly(readOnly || tooLong);
        } else if (auto* label = qobject_cast<QLabel*>(m_control)) {
            label->setText(f ? m_dataset->asText(m_field) : QString());
        } else if (auto* date = qobject_cast<DateBox*>(m_control)) {
            date->setDate(value.toDate());
            date->setReadOnly(readOnly);
        } else if (auto* vendor = qobject_cast<VendorBox*>(m_control)) {
            vendor->setVendorId(value.isNull() ? -1 : value.toInt());
            vendor->setEnabled(!readOnly && m_dataset && m_dataset->isActive());
        } else if (auto* spin = qobject_cast<QSpinBox*>(m_control)) {
            // A stored number beyond the box's range widens it rather than being changed by showing it.
            const int number = value.toInt();
            if (number < spin->minimum())
                spin->setMinimum(number);
            if (number > spin->maximum())
                spin->setMaximum(number);
            spin->setValue(number);
            spin->setReadOnly(readOnly);
        } else if (auto* combo = qobject_cast<QComboBox*>(m_control)) {
            if (f && combo->lineEdit())
                limitLength(combo->lineEdit(), f->size);
            if (combo->currentText() != value.toString())
                combo->setCurrentText(value.toString());
            combo->setEnabled(!readOnly && m_dataset && m_dataset->isActive());
        }
        m_loading = false;
    }

    QPointer<DataSource> m_source;
    QPointer<QWidget> m_control;
    QPointer<Dataset> m_dataset;
    QString m_field;
    std::unique_ptr<QObject> m_handover; // owns this link's handlers on the dataset
    bool m_loading = false;
    bool m_writing = false;
};

} // namespace

void bindControl(DataSource* source, QWidget* control, const QString& fieldName)
{
    new FieldLink(source, control, fieldName);
}

void bindControls(DataSource* source, std::initializer_list<std::pair<QWidget*, const char*>> controls)
{
    for (const auto& [control, field] : controls)
        bindControl(source, control, QLatin1String(field));
}

namespace {

// Refuses typing beyond a number of characters (code points, as the database counts them).
class CharacterLimit : public QValidator {
    Q_OBJECT

public:
    CharacterLimit(int limit, QObject* parent) : QValidator(parent), m_limit(limit) { }
    void setLimit(int limit) { m_limit = limit; }
    int limit() const { return m_limit; }
    State validate(QString& input, int&) const override
    {
        return schema::textLength(input) <= m_limit ? Acceptable : Invalid;
    }

private:
    int m_limit;
};

} // namespace

void limitLength(QLineEdit* edit, int characters)
{
    auto* limit = qobject_cast<const CharacterLimit*>(edit->validator());
    if (limit && limit->limit() == characters)
        return; // as it is: the common case, at every move to another record
    limit = edit->findChild<CharacterLimit*>(QString(), Qt::FindDirectChildrenOnly);
    if (characters <= 0) {
        if (edit->validator() == limit)
            edit->setValidator(nullptr);
        return;
    }
    auto* own = const_cast<CharacterLimit*>(limit);
    if (!own)
        own = new CharacterLimit(characters, edit);
    own->setLimit(characters);
    edit->setValidator(own);
}

void setReadOnlyColour(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    control->setPalette(palette);
}

#include "DataControls.moc"
