#pragma once

#include "core/AppError.h"
#include "data/Schema.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class Connection;
class Dataset;

enum class DatasetState { Inactive, Browse, Edit, Insert };

// A post refused because another user changed (or deleted) the row while it was edited:
// nothing of theirs was overwritten, and the edit is still open.
class ConflictError : public AppError {
public:
    ConflictError(const QString& message, bool deleted) : AppError(message), m_deleted(deleted) { }
    bool rowDeleted() const { return m_deleted; }

private:
    bool m_deleted;
};

enum class FieldKind { Data, Lookup, Calculated };

// The moments at which a dataset calls its handlers. A "before" handler may refuse by raising.
enum class DatasetEvent {
    BeforeOpen,
    BeforeInsert,
    NewRecord, // a new row was started: set its defaults
    BeforeEdit,
    UpdateRecord, // before a post: controls hand over what they hold
    BeforePost,
    AfterPost,
    AfterCancel,
    BeforeDelete,
    AfterDelete,
};

// Gives the value of a field of the row being calculated.
using FieldGetter = std::function<QVariant(const QString& fieldName)>;

// One field of a dataset: a column of its rows, a lookup or a calculated value.
struct Field {
    QString name;
    QString caption; // the field as the user knows it, for messages
    FieldKind kind = FieldKind::Data;
    schema::FieldType type = schema::FieldType::Alpha;
    int size = 0; // text: the most characters it holds; 0 when not limited
    bool required = false;
    bool readOnly = false;
    int column = -1; // data fields: position in the row's values

    // Lookup: the value of resultField in the row of lookupDataset whose lookupKeyField
    // equals this row's keyField.
    QString keyField;
    Dataset* lookupDataset = nullptr;
    QString lookupKeyField;
    QString resultField;

    // Calculated: computed for each row from the values of the row's other fields.
    std::function<QVariant(const FieldGetter& get)> calculate;

    bool isText() const;
    bool isDate() const { return type == schema::FieldType::Date; }
};

// How a dataset declares one of its fields.
struct FieldSpec {
    static FieldSpec data(const QString& name, bool required = false, bool readOnly = false);
    // A lookup takes its type and size from the field it shows.
    static FieldSpec lookup(const QString& name, const QString& keyField, Dataset* lookupDataset,
        const QString& lookupKeyField, const QString& resultField);
    static FieldSpec calculated(const QString& name, int size, std::function<QVariant(const FieldGetter& get)> fn);
    Field field;
    bool requiredOverride = false;
};

// A list of rows from the inventory database with a current row, in one of the states
// inactive, browse, edit or insert; the base of tables and queries. Values read as their
// field types (texts, dates, integers, booleans); a blank field reads as a null QVariant
// and empty text is stored as blank. Posting checks required fields and text sizes and
// never overwrites a row that another user changed since the edit began.
class Dataset : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(Dataset&)>;

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // How messages name the dataset's records: the kind of record in words ("Machine"),
    // the field that names one record ("Name"), and the list in words ("machine list").
    void setRecordCaption(const QString& kind, const QString& titleField = {}, const QString& listName = {});
    const QString& recordKind() const { return m_kind; }
    // "Machine ACC-LT-000040", "Vendor", or "Record" when no caption is set.
    QString currentRecordName();

    // The data directory whose database the dataset reads; set while it is closed.
    void setDataDirectory(const QString& directory);
    const QString& dataDirectory() const { return m_directory; }

    void open();
    void close();
    // Raises, in words, that the list is not available when the dataset could not be opened.
    void requireOpen() const { checkActive(); }
    bool isActive() const { return m_state != DatasetState::Inactive; }
    DatasetState state() const { return m_state; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }
    bool isModified() const { return m_modified; }

    // Rows and the current row.
    int rowCount();
    bool isEmpty() { return rowCount() == 0; }
    int currentRow() const { return m_current; }
    bool bof() const { return m_bof; } // after first(), or prior() at the first row
    bool eof() const { return m_eof; } // on an empty list, or after next() at the last row
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);
    // Makes the first row whose field equals the value current; false (and no move) when none does.
    bool locate(const QString& fieldName, const QVariant& value);

    // Fields.
    const std::vector<Field>& fields() const { return m_fields; }
    const Field* findField(const QString& name) const;
    const Field& field(const QString& name) const; // raises when absent
    int fieldIndex(const QString& name) const; // -1 when absent
    // Declares the fields in order; without a declaration every column of the source is a field.
    void setFields(const std::vector<FieldSpec>& specs);

    // Values of the current row (the edit buffer while editing) and of any row.
    QVariant value(const QString& fieldName);
    QVariant valueAt(int row, const QString& fieldName);
    QString asText(const QString& fieldName);
    QString textAt(int row, const QString& fieldName);
    bool isBlank(const QString& fieldName) { return value(fieldName).isNull(); }
    void setValue(const QString& fieldName, const QVariant& value);

    // Editing.
    void edit();
    void insert();
    void post();
    void cancel();
    void deleteRow();
    // Posts a modified row, cancels an unmodified one; nothing in browse state.
    void checkBrowseMode();
    // Re-reads the rows, keeping the current row where it still exists.
    void refresh();

    // Events: the handler runs at each such moment for as long as its owner exists (the
    // page, dialog or control it belongs to), handlers of one event in the order added.
    void on(DatasetEvent event, QObject* owner, Handler handler);

    // Runs writes, in this and other datasets of the same inventory, as one: all are
    // committed or none, and the lists change only once they are.
    void writeTogether(const std::function<void()>& work);

    // Master/detail: only the rows whose detail field equals the master's current masterField.
    void setMaster(Dataset* master, const QString& masterField, const QString& detailField);
    Dataset* master() const { return m_master; }

    // Filter: an SQL condition on the source's columns, with bound values.
    void setFilter(const QString& condition, const QVariantList& values = {});
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered && !m_filter.isEmpty(); }

    // The value of resultField in the first row whose keyField equals key; null when none.
    virtual QVariant lookupValue(const QString& keyField, const QVariant& key, const QString& resultField);

    // Key of the current row's record in its table, when the rows come from one table.
    std::optional<qint64> currentKey();

    // The table the rows come from and are posted to; nullptr for a read-only query.
    const schema::TableDef* table() const { return m_table; }

Q_SIGNALS:
    void rowsReset(); // the rows were re-read or the dataset opened or closed
    void rowChanged(int row); // one row's values changed
    void currentChanged(); // another row became current, or the current one's values changed
    void stateChanged();
    void fieldChanged(const QString& fieldName); // one value of the edit buffer changed
    // A dataset that this one's lookup fields read was re-read or changed: the looked-up
    // values of every row may differ.
    void lookupsChanged();

protected:
    // Implemented by tables and queries over the raw stored values of their columns.
    virtual void loadRows() = 0; // (re-)reads the rows from the database
    virtual void clearRows() = 0;
    virtual int loadedRowCount() = 0;
    virtual QVector<QVariant> rawRow(int row) = 0;
    virtual bool hasRows() { return loadedRowCount() > 0; }
    virtual std::optional<qint64> keyAt(int row) = 0;
    virtual int rowOfKey(qint64 key) = 0; // -1 when not listed
    // The stored row with this key, freshly read; nullopt when it no longer exists.
    virtual std::optional<QVector<QVariant>> readRow(qint64 key) = 0;
    // After a successful write of the row with this key; true when the rows were re-read
    // (their number or order may have changed), false when only that row changed.
    virtual bool rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>& changedColumns) = 0;
    virtual QStringList columnNames() const = 0;
    // Re-reads the rows and makes the row with the key current again (or the nearest one).
    virtual void reloadKeeping(std::optional<qint64> key, int oldRow);
    // The first row whose field equals the value; -1 when none. Scans by default.
    virtual int findRow(const Field& field, const QVariant& value);
    // Forgets cached lookups after a change.
    virtual void dropCaches() { }
    // False while the rows have not been listed yet (a table that nobody has looked at).
    virtual bool isListed() { return true; }

    // Defines the fields from the source's columns, declared ones or all of them.
    void buildFields();
    // The table whose structure gives the fields their types; by default the one posted to.
    virtual const schema::TableDef* structureSource() const { return m_table; }
    // Checks, when the dataset opens, that its source can be read; raises when not.
    virtual void probeSource() { }
    // Forgets the cached values of one row, so that they are read again when next shown.
    virtual void forgetRow(qint64 key) = 0;
    void raise(const QString& message) const;
    Connection& connection() const;
    QVariant rawToValue(const Field& field, const QVariant& raw) const;
    QVariant valueToRaw(const Field& field, const QVariant& value) const;
    void checkActive() const;
    void setCurrent(int row);
    void setEnds(bool bof, bool eof)
    {
        m_bof = bof;
        m_eof = eof;
    }
    int keyColumn() const;
    QVariant masterKey() const { return m_masterKey; }
    // Posts or cancels pending edits here and in every detail, before the current row moves.
    void settleEdits();
    void setTable(const schema::TableDef* table) { m_table = table; }

    QString m_directory;
    const schema::TableDef* m_table = nullptr;
    Dataset* m_master = nullptr;
    QString m_masterField;
    QString m_detailField;
    QString m_filter;
    QVariantList m_filterValues;
    bool m_filtered = true;
    std::vector<FieldSpec> m_declared;

private:
    QVariant fieldValue(const Field& f, int row, const QVector<QVariant>* buffer);
    // The current row's stored values as they were last shown: kept until the current row
    // moves or is re-read, so that an edit starts from what the user saw.
    const QVector<QVariant>& shownRow();
    void forgetShownRow() { m_shownValid = false; }
    // Another dataset of this program wrote a row of the same table.
    void rowWrittenNearby(qint64 key);
    void announceWrite(qint64 key);
    void run(DatasetEvent event);
    void validate();
    void onMasterChanged();
    void setState(DatasetState state);

    std::vector<Field> m_fields;
    DatasetState m_state = DatasetState::Inactive;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVector<QVariant> m_buffer;
    QVector<QVariant> m_original;
    bool m_modified = false;
    std::optional<qint64> m_editKey;
    QVariant m_masterKey; // the master value the detail rows were read for
    std::vector<Dataset*> m_details;
    QString m_kind;
    QString m_titleField;
    QString m_listName;
    QVector<QVariant> m_shown;
    int m_shownIndex = -1;
    bool m_shownValid = false;
    struct EventHandler {
        DatasetEvent event;
        QPointer<QObject> owner;
        Handler handler;
    };
    std::vector<EventHandler> m_handlers;
    bool m_postPending = false; // posted inside a write that is not committed yet
    std::function<void()> writeEdit(Connection& db);
    // Refuses a write whose columns name a record that no longer exists (another user
    // deleted it after this one chose it); called inside the write's transaction.
    void requireReferencedRecords(Connection& db, const QVector<int>& columns);
    std::function<void()> writeInsert(Connection& db);
    void finishPost(const std::function<void()>& apply);
    void finishDelete(qint64 key);
    // Reads one row again after it changed (in the columns given; none: not known), keeps
    // it current where it now stands in the list, and tells the views.
    void rereadRow(qint64 key, const QVector<int>& changed);
};

QString stateName(DatasetState state);
