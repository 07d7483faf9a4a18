/*
 * Keeps a list of rows from the inventory with a current row, the fields shown for it, and an edit
 * buffer that is written back through the thread's shared Connection. `open` checks the source,
 * loads rows and builds fields. Navigation first settles a pending edit, together with those of
 * the dataset's details. `edit` refuses to start from a row that was changed elsewhere since it
 * was shown. `post` writes inside `Connection::write` and changes the list only in the
 * `whenSettled` callback once the write is committed. The thread's datasets on the same table and
 * directory are told of each written row, and a detail reloads whenever its master's key value
 * changes.
 */
#include "data/Dataset.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/SqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

using schema::FieldType;

bool Field::isText() const
{
    // `validate` relies on this to treat text of only spaces as blank.
    return type == FieldType::Alpha || type == FieldType::Memo;
}

FieldSpec FieldSpec::data(const QString& name, bool required, bool readOnly)
{
    FieldSpec spec;
    spec.field.name = name;
    spec.field.required = required;
    spec.field.readOnly = readOnly;
    // Kept apart from the field because buildFields rebuilds it and ORs this flag with the
    // schema's required flag.
    spec.requiredOverride = required;
    return spec;
}

FieldSpec FieldSpec::lookup(const QString& name, const QString& keyField, Dataset* lookupDataset,
    const QString& lookupKeyField, const QString& resultField)
{
    FieldSpec spec;
    spec.field.name = name;
    spec.field.kind = FieldKind::Lookup;
    // A lookup is never written; `setValue` refuses every field that is not a Data field anyway.
    spec.field.readOnly = true;
    spec.field.keyField = keyField;
    spec.field.lookupDataset = lookupDataset;
    spec.field.lookupKeyField = lookupKeyField;
    spec.field.resultField = resultField;
    return spec;
}

FieldSpec FieldSpec::calculated(const QString& name, int size, std::function<QVariant(const FieldGetter& get)> fn)
{
    FieldSpec spec;
    spec.field.name = name;
    spec.field.kind = FieldKind::Calculated;
    spec.field.size = size;
    spec.field.readOnly = true;
    spec.field.calculate = std::move(fn);
    return spec;
}

QString stateName(DatasetState state)
{
    switch (state) {
    case DatasetState::Inactive:
        return QStringLiteral("inactive");
    case DatasetState::Browse:
        return QStringLiteral("browse");
    case DatasetState::Edit:
        return QStringLiteral("edit");
    case DatasetState::Insert:
        return QStringLiteral("insert");
    }
    // Reached only for a value outside the enum.
    return {};
}

namespace {

// The datasets of this thread, so that a row written through one is shown afresh by the others.
std::vector<Dataset*>& threadDatasets()
{
    // thread_local: datasets in other threads are never reached by `announceWrite`.
    thread_local std::vector<Dataset*> datasets;
    return datasets;
}

} // namespace

Dataset::Dataset(QObject* parent) : QObject(parent)
{
    threadDatasets().push_back(this);
}

Dataset::~Dataset()
{
    // Unlinks both ways so that neither a master nor a detail keeps a pointer to this dataset.
    std::erase(threadDatasets(), this);
    if (m_master)
        std::erase(m_master->m_details, this);
    for (Dataset* detail : m_details)
        detail->m_master = nullptr;
}

void Dataset::raise(const QString& message) const
{
    throw AppError(message);
}

void Dataset::setRecordCaption(const QString& kind, const QString& titleField, const QString& listName)
{
    m_kind = kind;
    m_titleField = titleField;
    m_listName = listName;
}

QString Dataset::currentRecordName()
{
    const QString kind = m_kind.isEmpty() ? QStringLiteral("Record") : m_kind;
    // A new row is named from the lowered kind, such as "New item". Otherwise kind "Item" with a
    // stored title of "  Drill " gives "Item Drill".
    if (m_state == DatasetState::Insert)
        return QStringLiteral("New ") + kind.toLower();
    // The record is named as it is stored, not as an edit is renaming it.
    QString title;
    const Field* f = m_titleField.isEmpty() ? nullptr : findField(m_titleField);
    if (f && isActive() && m_current >= 0 && m_current < rowCount())
        title = fieldValue(*f, m_current, nullptr).toString().trimmed();
    return title.isEmpty() ? kind : kind + u' ' + title;
}

Connection& Dataset::connection() const
{
    // `raise` throws, so `shared` is never called with an empty directory.
    if (m_directory.isEmpty())
        raise(QStringLiteral("No data directory is set."));
    return Connection::shared(m_directory);
}

void Dataset::checkActive() const
{
    if (m_state == DatasetState::Inactive)
        raise(m_listName.isEmpty()
                ? QStringLiteral("This list is not available: the inventory could not be read.")
                : QStringLiteral("The %1 is not available: the inventory could not be read.").arg(m_listName));
}

void Dataset::setDataDirectory(const QString& directory)
{
    if (isActive())
        raise(QStringLiteral("Cannot change the data directory of an open dataset."));
    m_directory = directory;
}

void Dataset::setFields(const std::vector<FieldSpec>& specs)
{
    if (isActive())
        raise(QStringLiteral("Cannot change the fields of an open dataset."));
    m_declared = specs;
    for (const FieldSpec& spec : specs)
        if (Dataset* source = spec.field.lookupDataset) {
            // UniqueConnection keeps repeated calls with the same source from connecting twice.
            connect(source, &Dataset::rowsReset, this, &Dataset::lookupsChanged, Qt::UniqueConnection);
            connect(source, &Dataset::rowChanged, this, &Dataset::lookupsChanged, Qt::UniqueConnection);
        }
}

void Dataset::buildFields()
{
    // Each data field must name a column, or the whole build raises. Caption, type, size and
    // required come from the table structure when it has the field; otherwise the field is
    // read-only Alpha.
    const QStringList columns = columnNames();
    auto dataField = [&](const QString& name, bool requiredOverride, bool readOnly) {
        Field f;
        f.name = name;
        f.caption = name;
        f.column = int(columns.indexOf(name));
        if (f.column < 0)
            raise(QStringLiteral("Field '%1' not found.").arg(name));
        const schema::TableDef* structure = structureSource();
        if (const schema::FieldDef* def = structure ? structure->field(name) : nullptr) {
            f.caption = schema::fieldCaption(*structure, name);
            f.type = def->type;
            f.size = schema::maxCharacters(*def);
            f.required = def->required || requiredOverride;
            // Only the columns of the table the rows are posted to can be changed.
            f.readOnly = readOnly || def->type == FieldType::AutoInc || !m_table;
        } else {
            f.type = FieldType::Alpha;
            f.readOnly = true; // not a column of a table the rows can be written to
        }
        return f;
    };
    m_fields.clear();
    // Without declared fields, every column becomes a writable data field, in column order.
    if (m_declared.empty()) {
        for (const QString& column : columns)
            m_fields.push_back(dataField(column, false, false));
        return;
    }
    for (const FieldSpec& spec : m_declared) {
        if (spec.field.kind == FieldKind::Data) {
            m_fields.push_back(dataField(spec.field.name, spec.requiredOverride, spec.field.readOnly));
            continue;
        }
        Field f = spec.field;
        f.caption = f.name;
        if (f.kind == FieldKind::Lookup && f.lookupDataset) {
            // A lookup shows another dataset's field: it has that field's type and size.
            const Field* shown = f.lookupDataset->isActive() ? f.lookupDataset->findField(f.resultField) : nullptr;
            const schema::TableDef* structure = f.lookupDataset->structureSource();
            const schema::FieldDef* def = structure ? structure->field(f.resultField) : nullptr;
            if (shown) {
                f.type = shown->type;
                f.size = shown->size;
            } else if (def) {
                f.type = def->type;
                f.size = schema::maxCharacters(*def);
            }
        }
        m_fields.push_back(f);
    }
}

const Field* Dataset::findField(const QString& name) const
{
    // Matching ignores case and the first match wins.
    for (const Field& f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const Field& Dataset::field(const QString& name) const
{
    const Field* f = findField(name);
    if (!f)
        raise(QStringLiteral("Field '%1' not found.").arg(name));
    return *f;
}

int Dataset::fieldIndex(const QString& name) const
{
    const Field* f = findField(name);
    // The index is the field's position in m_fields, found by pointer difference.
    return f ? int(f - m_fields.data()) : -1;
}

int Dataset::keyColumn() const
{
    // -1 with no table, or when the key is not among the columns.
    return m_table ? int(columnNames().indexOf(QLatin1String(m_table->keyField().name))) : -1;
}

// ---- values -------------------------------------------------------------------------

QVariant Dataset::rawToValue(const Field& f, const QVariant& raw) const
{
    // Null or invalid stored values come back as an invalid QVariant.
    if (raw.isNull() || !raw.isValid())
        return {};
    switch (f.type) {
    case FieldType::Date: {
        const QString text = raw.toString();
        // Only the first ten characters are parsed. A text that is not an ISO date there comes
        // back as the text itself.
        QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    case FieldType::LongInt:
    case FieldType::AutoInc:
        // Narrowed to int.
        return QVariant(int(raw.toLongLong()));
    case FieldType::Logical:
        // Text counts as true only when it is "true" in any case or "1". A number counts as true
        // when it is nonzero.
        if (raw.typeId() == QMetaType::QString)
            return QVariant(raw.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                raw.toString() == QLatin1String("1"));
        return QVariant(raw.toLongLong() != 0);
    case FieldType::Alpha:
    case FieldType::Memo:
        break;
    }
    // Text is turned into a string only for a column of a table the rows are posted to. Any other
    // value is returned as stored.
    return f.column >= 0 && m_table ? QVariant(raw.toString()) : raw;
}

QVariant Dataset::valueToRaw(const Field& f, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (f.type) {
    case FieldType::Date: {
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else {
            // Blank text becomes null. Any other text must be an ISO date or the call raises,
            // naming the field's caption.
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return {};
            date = QDate::fromString(text, Qt::ISODate);
            if (!date.isValid())
                raise(QStringLiteral("'%1' is not a valid date for %2.").arg(text, f.caption));
        }
        if (!date.isValid())
            return {};
        // Dates are stored as ISO text.
        return QVariant(date.toString(Qt::ISODate));
    }
    case FieldType::LongInt:
    case FieldType::AutoInc: {
        // Blank text is null. Anything else must convert to a whole number within int range: "12a"
        // and "3000000000" both raise.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < INT_MIN || number > INT_MAX)
            raise(QStringLiteral("'%1' is not a valid whole number for %2.").arg(value.toString(), f.caption));
        return QVariant(number);
    }
    case FieldType::Logical:
        // Stored as 1 or 0.
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case FieldType::Alpha:
    case FieldType::Memo:
        break;
    }
    // Empty text becomes null, so a field cleared by the user counts as blank.
    return storedText(value.toString());
}

QVariant Dataset::fieldValue(const Field& f, int row, const QVector<QVariant>* buffer)
{
    // The edit buffer wins when given. The current row uses the cached shown row, and any other
    // row is read with rawRow.
    switch (f.kind) {
    case FieldKind::Data:
        if (buffer)
            return rawToValue(f, (*buffer)[f.column]);
        if (row == m_current)
            return rawToValue(f, shownRow()[f.column]);
        return rawToValue(f, rawRow(row)[f.column]);
    case FieldKind::Lookup: {
        // The key is read the same way, so during an edit the typed key decides the result. A null
        // key or a closed lookup dataset gives null.
        const QVariant key = fieldValue(field(f.keyField), row, buffer);
        if (key.isNull() || !f.lookupDataset || !f.lookupDataset->isActive())
            return {};
        return f.lookupDataset->lookupValue(f.lookupKeyField, key, f.resultField);
    }
    case FieldKind::Calculated:
        if (!f.calculate)
            return {};
        // The getter reads other fields from the same row or buffer, so one calculated field may
        // use another.
        return f.calculate([&](const QString& name) { return fieldValue(field(name), row, buffer); });
    }
    return {};
}

QVariant Dataset::value(const QString& fieldName)
{
    const Field& f = field(fieldName);
    // In Edit or Insert the buffer is read even when the list has no rows.
    if (isEditing())
        return fieldValue(f, m_current, &m_buffer);
    if (!isActive() || m_current < 0 || m_current >= rowCount())
        return {};
    return fieldValue(f, m_current, nullptr);
}

QVariant Dataset::valueAt(int row, const QString& fieldName)
{
    const Field& f = field(fieldName);
    // Only an Edit reads the buffer here; a row being inserted is not among the loaded rows.
    if (m_state == DatasetState::Edit && row == m_current)
        return fieldValue(f, row, &m_buffer);
    if (!isActive() || row < 0 || row >= rowCount())
        return {};
    return fieldValue(f, row, nullptr);
}

namespace {

QString displayText(const QVariant& v)
{
    // Null shows as empty, a date in the locale's short format, and a Boolean as True or False.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

} // namespace

QString Dataset::asText(const QString& fieldName)
{
    return displayText(value(fieldName));
}

QString Dataset::textAt(int row, const QString& fieldName)
{
    return displayText(valueAt(row, fieldName));
}

void Dataset::setValue(const QString& fieldName, const QVariant& v)
{
    checkActive();
    const Field& f = field(fieldName);
    if (f.kind != FieldKind::Data || f.readOnly)
        raise(QStringLiteral("%1 cannot be changed here.").arg(f.caption));
    // Starting an edit on an empty list turns it into an insert, as `edit` does.
    if (!isEditing())
        edit();
    // Conversion comes first, so an invalid value raises before the buffer changes.
    const QVariant raw = valueToRaw(f, v);
    const QVariant& old = m_buffer[f.column];
    // Leaves the row unmodified and emits nothing when the stored form is the same. For example,
    // "" on a blank field is null against null.
    if (raw.isNull() == old.isNull() && (raw.isNull() || raw == old))
        return;
    m_buffer[f.column] = raw;
    m_modified = true;
    Q_EMIT fieldChanged(f.name);
}

namespace {

bool sameRaw(const QVariant& a, const QVariant& b)
{
    // Two nulls are equal, and a null never equals a value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

const QVector<QVariant>& Dataset::shownRow()
{
    // Reread when invalidated or when the current row has moved. forgetShownRow must follow
    // anything that may change the stored row.
    if (!m_shownValid || m_shownIndex != m_current) {
        m_shown = rawRow(m_current);
        m_shownIndex = m_current;
        m_shownValid = true;
    }
    return m_shown;
}

// ---- open, close, navigation ----------------------------------------------------------

void Dataset::open()
{
    if (isActive())
        return;
    run(DatasetEvent::BeforeOpen);
    connection(); // fails early with a clear message when the database cannot be opened
    // The master's key is taken before loading, so the detail's rows match the master's current
    // row.
    if (m_master)
        m_masterKey = m_master->isActive() ? m_master->value(m_masterField) : QVariant();
    try {
        // A missing or damaged table is found now, not when the list is first painted.
        probeSource();
        loadRows();
        buildFields();
    } catch (const AppError& e) {
        clearRows();
        QString problem = e.message();
        // Keeps only the database's message: the part from "\nStatement:" on is cut (left(-1)
        // keeps all when it is absent), and so is the 16-character "Database error: " prefix.
        problem = problem.left(problem.indexOf(QLatin1String("\nStatement:")));
        if (problem.startsWith(QLatin1String("Database error: ")))
            problem = problem.mid(16);
        raise(QStringLiteral("The %1 could not be read from the inventory in %2:\n%3\n\nThe inventory may be damaged "
                             "or incomplete; the list stays empty.")
                  .arg(m_listName.isEmpty() ? QStringLiteral("list") : m_listName, m_directory, problem));
    }
    // Browse is set only after every step succeeded; a failure leaves the dataset inactive with no
    // rows.
    m_state = DatasetState::Browse;
    const bool any = hasRows();
    m_current = any ? 0 : -1;
    m_bof = true;
    m_eof = !any;
    Q_EMIT stateChanged();
    Q_EMIT rowsReset();
    forgetShownRow();
    Q_EMIT currentChanged();
}

void Dataset::close()
{
    if (!isActive())
        return;
    // A modified edit is posted and an unmodified one is cancelled. If the post raises, the
    // dataset stays open.
    checkBrowseMode(); // an edit is posted, never silently lost
    clearRows();
    dropCaches();
    m_state = DatasetState::Inactive;
    m_current = -1;
    m_bof = m_eof = true;
    Q_EMIT stateChanged();
    Q_EMIT rowsReset();
    forgetShownRow();
    Q_EMIT currentChanged();
}

int Dataset::rowCount()
{
    return isActive() ? loadedRowCount() : 0;
}

void Dataset::settleEdits()
{
    checkBrowseMode();
    // Details are settled depth-first before the master moves, so onMasterChanged meets no pending
    // edit.
    for (Dataset* detail : m_details)
        if (detail->isActive())
            detail->settleEdits();
}

void Dataset::setCurrent(int row)
{
    m_current = row;
    forgetShownRow();
    Q_EMIT currentChanged();
}

void Dataset::first()
{
    checkActive();
    settleEdits();
    const int count = rowCount();
    // setCurrent is called only on a real move, so currentChanged is not emitted for nothing.
    if (count > 0 && m_current != 0)
        setCurrent(0);
    m_bof = true;
    m_eof = count == 0;
}

void Dataset::last()
{
    checkActive();
    settleEdits();
    const int count = rowCount();
    if (count > 0 && m_current != count - 1)
        setCurrent(count - 1);
    m_bof = count == 0;
    m_eof = true;
}

void Dataset::next()
{
    checkActive();
    settleEdits();
    const int count = rowCount();
    // At the last row nothing moves; only eof is set.
    if (m_current + 1 < count) {
        setCurrent(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkActive();
    settleEdits();
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void Dataset::moveTo(int row)
{
    checkActive();
    const int count = rowCount();
    // Out-of-range rows are clamped: with 5 rows, row 9 becomes 4. Staying on the same row settles
    // nothing.
    if (count == 0)
        return;
    row = std::clamp(row, 0, count - 1);
    if (row == m_current)
        return;
    settleEdits();
    setCurrent(row);
    m_bof = false;
    m_eof = false;
}

int Dataset::findRow(const Field& f, const QVariant& v)
{
    const int count = rowCount();
    for (int row = 0; row < count; ++row) {
        const QVariant candidate = fieldValue(f, row, nullptr);
        // A null value never matches, and the first equal row is returned.
        if (!candidate.isNull() && candidate == v)
            return row;
    }
    return -1;
}

bool Dataset::locate(const QString& fieldName, const QVariant& v)
{
    checkActive();
    settleEdits();
    const Field& f = field(fieldName);
    const int row = findRow(f, v);
    if (row < 0)
        return false;
    if (row != m_current)
        setCurrent(row);
    m_bof = m_eof = false;
    return true;
}

std::optional<qint64> Dataset::currentKey()
{
    if (!isActive() || m_current < 0 || m_current >= rowCount())
        return std::nullopt;
    return keyAt(m_current);
}

QVariant Dataset::lookupValue(const QString& keyField, const QVariant& key, const QString& resultField)
{
    const Field* keyF = findField(keyField);
    const Field* resultF = findField(resultField);
    // Gives null when either field is missing or the dataset is closed.
    if (!keyF || !resultF || !isActive())
        return {};
    const int row = findRow(*keyF, key);
    return row < 0 ? QVariant() : fieldValue(*resultF, row, nullptr);
}

// ---- master/detail and filter ----------------------------------------------------------

void Dataset::setMaster(Dataset* master, const QString& masterField, const QString& detailField)
{
    // The old master is unlinked and all its signal connections to this dataset are dropped. The
    // new link loads nothing until the master moves or this dataset is opened or refreshed.
    if (m_master) {
        std::erase(m_master->m_details, this);
        disconnect(m_master, nullptr, this, nullptr);
    }
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (master) {
        master->m_details.push_back(this);
        connect(master, &Dataset::currentChanged, this, &Dataset::onMasterChanged);
    }
}

void Dataset::onMasterChanged()
{
    if (!isActive() || !m_master)
        return;
    const QVariant key = m_master->isActive() ? m_master->value(m_masterField) : QVariant();
    // The same key, both null or equal, leaves the rows as they are.
    if (key.isNull() == m_masterKey.isNull() && (key.isNull() || key == m_masterKey))
        return;
    m_masterKey = key;
    if (isEditing())
        cancel(); // the master settles its details before it moves, so nothing is pending here
    clearRows();
    loadRows();
    const bool any = hasRows();
    m_bof = true;
    m_eof = !any;
    m_current = any ? 0 : -1;
    Q_EMIT rowsReset();
    forgetShownRow();
    Q_EMIT currentChanged();
}

void Dataset::setFilter(const QString& condition, const QVariantList& values)
{
    m_filter = condition;
    m_filterValues = values;
    // The condition is always kept, but rows are reloaded only while filtering is on.
    if (isActive() && m_filtered)
        refresh();
}

void Dataset::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    if (isActive())
        refresh();
}

// ---- refresh -------------------------------------------------------------------------------

void Dataset::reloadKeeping(std::optional<qint64> key, int oldRow)
{
    clearRows();
    loadRows();
    const int count = loadedRowCount();
    // Stays on the same record when its key is listed again. Otherwise the old position is
    // clamped: row 7 with 3 rows left becomes row 2.
    int row = key ? rowOfKey(*key) : -1;
    if (row < 0)
        row = count == 0 ? -1 : std::clamp(oldRow, 0, count - 1);
    m_current = row;
}

void Dataset::refresh()
{
    checkActive();
    settleEdits();
    dropCaches();
    if (m_master)
        m_masterKey = m_master->isActive() ? m_master->value(m_masterField) : QVariant();
    const bool listed = isListed();
    // The key is followed only when isListed holds; otherwise the old position is kept.
    const std::optional<qint64> key = listed ? currentKey() : std::nullopt;
    reloadKeeping(key, m_current);
    const bool any = hasRows();
    if (!any)
        m_current = -1;
    else if (m_current < 0)
        m_current = 0;
    m_bof = m_current <= 0;
    m_eof = !any;
    Q_EMIT rowsReset();
    forgetShownRow();
    Q_EMIT currentChanged();
}

// ---- editing ---------------------------------------------------------------------------------

void Dataset::on(DatasetEvent event, QObject* owner, Handler handler)
{
    // A null owner means the dataset itself. `run` erases every handler whose owner reads as null.
    m_handlers.push_back({event, owner ? owner : this, std::move(handler)});
}

void Dataset::run(DatasetEvent event)
{
    // Handlers whose owner is gone go with it. Copied first: a handler may add others.
    std::erase_if(m_handlers, [](const EventHandler& h) { return !h.owner; });
    // Iterates over a copy, so a handler that adds handlers does not invalidate the loop.
    const std::vector<EventHandler> handlers = m_handlers;
    for (const EventHandler& h : handlers)
        if (h.event == event && h.owner)
            h.handler(*this);
}

void Dataset::setState(DatasetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    // Runs before the decision, so a handler's setValue can still make the row count as modified
    // and be posted.
    run(DatasetEvent::UpdateRecord);
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (!m_table)
        raise(QStringLiteral("This list cannot be changed."));
    // Editing an empty list starts a new row instead.
    if (rowCount() == 0) {
        insert();
        return;
    }
    const std::optional<qint64> key = keyAt(m_current);
    if (!key)
        raise(QStringLiteral("This record cannot be changed."));
    // The edit starts from what the user was shown. If the stored row differs, someone
    // else changed it meanwhile: show it as it is now and let the user start again,
    // rather than post text typed over values they never saw.
    const QString name = currentRecordName();
    const std::optional<QVector<QVariant>> fresh = readRow(*key);
    // A missing row was deleted elsewhere: the list is refreshed before the refusal is raised.
    if (!fresh) {
        refresh();
        raise(QStringLiteral("%1 was deleted by another user; it is no longer listed.").arg(name));
    }
    const QVector<QVariant> seen = shownRow();
    QVector<int> differing;
    // Only the columns that differ are read again.
    for (int c = 0; c < seen.size() && c < fresh->size(); ++c)
        if (!sameRaw(seen[c], (*fresh)[c]))
            differing << c;
    if (!differing.isEmpty()) {
        rereadRow(*key, differing);
        forgetShownRow();
        Q_EMIT currentChanged();
        raise(QStringLiteral("%1 was changed by another user after it was shown to you. It now shows their "
                             "changes; please make your change again.")
                  .arg(name));
    }
    run(DatasetEvent::BeforeEdit);
    // The original is the shown row, which was just found to match the stored one; writeEdit's
    // conditional update checks against it.
    m_original = seen;
    m_buffer = seen;
    m_editKey = key;
    m_modified = false;
    setState(DatasetState::Edit);
    forgetShownRow();
    Q_EMIT currentChanged();
}

void Dataset::insert()
{
    checkActive();
    if (!m_table)
        raise(QStringLiteral("This list cannot be changed."));
    settleEdits();
    run(DatasetEvent::BeforeInsert);
    // One null value per column.
    m_buffer = QVector<QVariant>(columnNames().size());
    m_original.clear();
    m_editKey.reset();
    if (m_master && !m_detailField.isEmpty()) {
        const int column = int(columnNames().indexOf(m_detailField));
        if (column >= 0 && m_master->isActive())
            m_buffer[column] = valueToRaw(field(m_detailField), m_master->value(m_masterField));
    }
    m_modified = false;
    setState(DatasetState::Insert);
    run(DatasetEvent::NewRecord);
    m_modified = false; // defaults are not the user's change: an untouched new row is dropped
    forgetShownRow();
    Q_EMIT currentChanged();
}

void Dataset::validate()
{
    // Only writable data fields are checked. A required field fails when it is null or, for text,
    // only spaces; non-null values must also fit the field's size.
    for (const Field& f : m_fields) {
        if (f.kind != FieldKind::Data || f.readOnly)
            continue;
        const QVariant& raw = m_buffer[f.column];
        if (f.required && (raw.isNull() || (f.isText() && raw.toString().trimmed().isEmpty())))
            raise(QStringLiteral("%1: %2 must have a value.").arg(currentRecordName(), f.caption));
        if (!raw.isNull())
            if (const QString problem = schema::textSizeProblem(f.caption, f.size, raw.toString()); !problem.isEmpty())
                raise(currentRecordName() + QStringLiteral(": ") + problem);
    }
}

void Dataset::requireReferencedRecords(Connection& db, const QVector<int>& columns)
{
    if (!m_table)
        return;
    const std::vector<schema::Reference> references = schema::referencesOf(*m_table);
    if (references.empty())
        return;
    const QStringList names = columnNames();
    for (int c : columns) {
        bool isNumber = false;
        const qint64 target = m_buffer[c].toLongLong(&isNumber);
        // A null, non-numeric, zero or negative value names no record and is not checked.
        if (m_buffer[c].isNull() || !isNumber || target <= 0)
            continue; // none named
        for (const schema::Reference& r : references) {
            if (names[c].compare(QLatin1String(r.field), Qt::CaseInsensitive) != 0)
                continue;
            // Each reference whose field matches the column name, ignoring case, must find its
            // target row.
            QSqlQuery exists = db.run(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                                          .arg(schema::quoted(QLatin1String(r.target)),
                                              schema::quoted(QLatin1String(r.targetKey))),
                {target});
            if (!exists.next())
                raise(QStringLiteral("%1: the %2 it names no longer exists; another user may have deleted it. "
                                     "Nothing was saved: choose another %2, or cancel.")
                          .arg(currentRecordName(), QLatin1String(r.targetKind)));
        }
    }
}

std::function<void()> Dataset::writeEdit(Connection& db)
{
    const QStringList columns = columnNames();
    QVector<int> changed;
    for (int c = 0; c < columns.size(); ++c)
        if (!sameRaw(m_buffer[c], m_original[c]))
            changed << c;
    // With nothing changed, nothing is written and the returned function is empty.
    if (changed.isEmpty())
        return {};
    requireReferencedRecords(db, changed);
    const QString key = schema::quoted(QLatin1String(m_table->keyField().name));
    QStringList sets, checks;
    for (int c : changed)
        sets << schema::quoted(columns[c]) + QStringLiteral(" = ?");
    // The WHERE requires every column to still hold its original value, nulls included. Changing
    // Qty of a table with Id, Name and Qty binds the new Qty, then the key, then the originals of
    // Id, Name and Qty.
    for (const QString& column : columns)
        checks << sqlDialect().nullSafeEquals(schema::quoted(column));
    // One conditional update: it writes only if the row still holds what the edit started from.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4")
                            .arg(schema::quoted(m_table->name()), sets.join(QStringLiteral(", ")), key,
                                checks.join(QStringLiteral(" AND ")));
    QVariantList values;
    for (int c : changed)
        values << m_buffer[c];
    values << *m_editKey;
    for (int c = 0; c < columns.size(); ++c)
        values << m_original[c];
    const QSqlQuery query = db.run(sql, values);
    // A missing row and a row changed elsewhere both affect no rows; a second query tells the two
    // apart for ConflictError.
    if (query.numRowsAffected() == 0) {
        QSqlQuery exists = db.run(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(schema::quoted(m_table->name()), key), {*m_editKey});
        const bool gone = !exists.next();
        throw ConflictError(gone
                ? QStringLiteral("%1 was deleted by another user while you were editing it. Your changes were "
                                 "not saved; cancel them to go on.")
                      .arg(currentRecordName())
                : QStringLiteral("%1 was changed by another user while you were editing it. Your changes were not "
                                 "saved, so nothing of theirs was overwritten; cancel to see the record as it is "
                                 "now, then make your changes again.")
                      .arg(currentRecordName()),
            gone);
    }
    const qint64 written = *m_editKey;
    // Returned rather than run: finishPost applies it only after the write is committed.
    return [this, written, changed] {
        rereadRow(written, changed);
        announceWrite(written);
    };
}

std::function<void()> Dataset::writeInsert(Connection& db)
{
    const QStringList columns = columnNames();
    FieldValues values;
    QVector<int> all;
    for (int c = 0; c < columns.size(); ++c) {
        // Every column is passed; Connection::insert leaves out the blank ones.
        values.emplace_back(columns[c], m_buffer[c]);
        all << c;
    }
    requireReferencedRecords(db, all);
    const qint64 key = db.insert(*m_table, values);
    // The new key is readable at once, for details saved in the same write.
    if (const int keyCol = keyColumn(); keyCol >= 0)
        m_buffer[keyCol] = key;
    // After the commit the new row is listed and made current if found. Otherwise the position is
    // kept within the rows.
    return [this, key] {
        rowWritten(key, true, false, {});
        Q_EMIT rowsReset();
        const int row = rowOfKey(key);
        if (row >= 0)
            m_current = row;
        else
            m_current = std::min(m_current, loadedRowCount() - 1);
    };
}

void Dataset::post()
{
    checkActive();
    // m_postPending keeps a second post from starting while the first waits for the enclosing
    // write to settle.
    if (!isEditing() || m_postPending)
        return;
    run(DatasetEvent::UpdateRecord);
    run(DatasetEvent::BeforePost);
    validate();
    // Inside a write that spans several datasets, the lists change only once it is committed;
    // if it rolls back, the row stays in edit with what was typed.
    Connection& db = connection();
    std::function<void()> apply;
    // If the write raises, the exception leaves here before m_postPending is set, and the row
    // stays in edit with what was typed.
    db.write([&] {
        if (m_state == DatasetState::Insert)
            apply = writeInsert(db);
        else if (m_modified)
            apply = writeEdit(db);
    });
    m_postPending = true;
    const QPointer<Dataset> self(this);
    const bool inserting = m_state == DatasetState::Insert;
    // The QPointer covers a dataset destroyed before the enclosing write settles. Outside a write
    // the callback runs at once as committed.
    db.whenSettled([self, apply, inserting](bool committed) {
        if (!self)
            return;
        self->m_postPending = false;
        if (committed)
            self->finishPost(apply);
        else if (inserting && self->keyColumn() >= 0)
            self->m_buffer[self->keyColumn()] = QVariant(); // the key it was given was rolled back
    });
}

void Dataset::finishPost(const std::function<void()>& apply)
{
    if (apply)
        apply();
    dropCaches();
    m_buffer.clear();
    m_original.clear();
    m_editKey.reset();
    m_modified = false;
    // The current row is set to -1 when no rows are left, and to the first row when none was
    // current.
    if (!hasRows())
        m_current = -1;
    else if (m_current < 0)
        m_current = 0;
    m_bof = m_eof = false;
    setState(DatasetState::Browse);
    forgetShownRow();
    Q_EMIT currentChanged();
    run(DatasetEvent::AfterPost);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    // Only an edit has a stored row to show again; a cancelled insert left nothing in the
    // database.
    const std::optional<qint64> key = m_state == DatasetState::Edit ? m_editKey : std::nullopt;
    m_buffer.clear();
    m_original.clear();
    m_editKey.reset();
    m_modified = false;
    setState(DatasetState::Browse);
    // The row is shown as it is stored now: after a refused post that is the other user's version.
    if (key) {
        try {
            rereadRow(*key, {});
        } catch (const std::exception&) {
            // A failed reread is not raised: the row is forgotten so that it is read when next
            // shown.
            forgetRow(*key); // read again when next shown
        }
    }
    forgetShownRow();
    Q_EMIT currentChanged();
    run(DatasetEvent::AfterCancel);
}

void Dataset::rereadRow(qint64 key, const QVector<int>& changed)
{
    // When the row's listing changed, the whole list is reset; otherwise only the current row is
    // announced.
    const bool relisted = rowWritten(key, false, false, changed);
    if (const int row = rowOfKey(key); row >= 0)
        m_current = row;
    else if (const int count = loadedRowCount(); m_current >= count) {
        // With 4 rows left and current row 4, the current row becomes 3.
        m_current = count - 1; // the row is gone: the one before it, or none
        m_bof = m_current <= 0;
        m_eof = count == 0;
    }
    if (relisted)
        Q_EMIT rowsReset();
    else
        Q_EMIT rowChanged(m_current);
}

void Dataset::writeTogether(const std::function<void()>& work)
{
    checkActive();
    // Posts made inside `work` join one transaction, and their lists change only once it is
    // committed.
    connection().write(work);
}

void Dataset::announceWrite(qint64 key)
{
    // Iterates over a copy, so datasets made or destroyed during the notices do not disturb the
    // loop. Only other open datasets on the same table and directory are told.
    for (Dataset* other : std::vector<Dataset*>(threadDatasets()))
        if (other != this && other->m_table == m_table && other->isActive() && other->m_directory == m_directory)
            other->rowWrittenNearby(key);
}

void Dataset::rowWrittenNearby(qint64 key)
{
    // Any other changed row is forgotten and announced, so it is read afresh when next shown.
    if (m_state == DatasetState::Edit && m_editKey == key)
        return; // that edit keeps what it started from; its post will say the row changed
    if (!isListed())
        return;
    forgetRow(key);
    const int row = rowOfKey(key);
    if (row < 0)
        return;
    if (row == m_current)
        forgetShownRow();
    Q_EMIT rowChanged(row);
    if (row == m_current)
        Q_EMIT currentChanged();
}

void Dataset::deleteRow()
{
    checkActive();
    // Deleting a row that is still being inserted only discards it.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (!m_table)
        raise(QStringLiteral("This list cannot be changed."));
    if (rowCount() == 0)
        raise(QStringLiteral("There is no record to delete in this list."));
    const std::optional<qint64> key = keyAt(m_current);
    if (!key)
        raise(QStringLiteral("This record cannot be deleted."));
    run(DatasetEvent::BeforeDelete);
    // An edit of the row is dropped before it is deleted.
    if (m_state == DatasetState::Edit)
        cancel();
    Connection& db = connection();
    db.write([&] {
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                   .arg(schema::quoted(m_table->name()), schema::quoted(QLatin1String(m_table->keyField().name))),
            {*key});
    });
    const QPointer<Dataset> self(this);
    const qint64 deleted = *key;
    // Nothing changes in the list unless the delete is committed and the dataset still exists.
    db.whenSettled([self, deleted](bool committed) {
        if (self && committed)
            self->finishDelete(deleted);
    });
}

void Dataset::finishDelete(qint64 key)
{
    const int oldRow = m_current;
    rowWritten(key, false, true, {});
    dropCaches();
    const int count = loadedRowCount();
    // The position is kept within the remaining rows: deleting current row 2 of 3 leaves 2 rows,
    // with row 1 current.
    m_current = count == 0 ? -1 : std::min(oldRow, count - 1);
    m_bof = m_current <= 0;
    m_eof = count == 0;
    Q_EMIT rowsReset();
    forgetShownRow();
    Q_EMIT currentChanged();
    run(DatasetEvent::AfterDelete);
}
