/*
 * Keeps free text in an editable combo box and offers suggestions taken from the first column of a
 * query, read only when they are first needed. The constructor attaches a completer to the combo's
 * own model. Until the list is loaded, the first edit calls loadSuggestions, and so does
 * showPopup. setSuggestions swaps the query and marks it unread while keeping the typed text.
 * loadSuggestions reads all rows once inside guarded, closes the query, and refills the list
 * sorted by locale, with signals blocked and the edit text put back.
 */
#include "widgets/LookupEdit.h"

#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Query.h"
#include "widgets/DataControls.h"

#include <QCompleter>
#include <QLineEdit>
#include <algorithm>

LookupEdit::LookupEdit(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    // The completer works on the combo's own model, so the items loadSuggestions adds later become
    // completions without building a new completer.
    auto* completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchStartsWith);
    setCompleter(completer);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        Q_EMIT edited();
        // Only an edit made while the list is unread triggers loading. Later edits are handled by
        // the completer alone.
        if (!m_loaded && m_query) {
            // The completer matches against the list: fill it under what was typed.
            const QString typed = lineEdit()->text();
            const int cursor = lineEdit()->cursorPosition();
            loadSuggestions();
            lineEdit()->setText(typed);
            lineEdit()->setCursorPosition(cursor);
            // The keystroke arrived before any items existed, so the completer missed it. Setting
            // the prefix and calling complete() opens the popup for it now, but only for non-empty
            // text that has at least one match.
            this->completer()->setCompletionPrefix(typed);
            if (!typed.isEmpty() && this->completer()->completionCount() > 0)
                this->completer()->complete();
        }
    });
}

Query* LookupEdit::distinctValues(QObject* owner, const QString& objectName, const QString& table, const QString& field)
{
    // DISTINCT leaves one row per stored value. Both names are placed inside double quotes as
    // identifiers.
    auto* query = new Query(QStringLiteral("SELECT DISTINCT \"%1\" FROM \"%2\"").arg(field, table), owner);
    query->setObjectName(objectName);
    query->setDataDirectory(InventoryDirectory());
    return query;
}

void LookupEdit::setSuggestions(Query* query)
{
    m_query = query;
    // Marking the query unread makes the next popup or edit read the new query. clear() drops the
    // old query's items and also wipes the edit text, so the text is put back.
    m_loaded = false;
    const QString kept = text();
    clear();
    setEditText(kept);
}

Query* LookupEdit::suggestions() const
{
    return m_query;
}

void LookupEdit::setText(const QString& text)
{
    setEditText(text);
    // The cursor moves to the start so that text longer than the box shows its beginning.
    lineEdit()->setCursorPosition(0);
}

void LookupEdit::setMaxLength(int characters)
{
    limitLength(lineEdit(), characters);
}

void LookupEdit::showPopup()
{
    loadSuggestions();
    QComboBox::showPopup();
}

void LookupEdit::loadSuggestions()
{
    if (m_loaded || !m_query)
        return;
    // The flag is set before reading. A query that throws is therefore not read again on each
    // keystroke. Whatever was gathered before the failure, nothing if open failed, is still
    // listed.
    m_loaded = true;
    QStringList values;
    guarded([&] {
        if (!m_query->isActive())
            m_query->open();
        const int rows = m_query->rowCount();
        // Each row is read through the name of the query's first column.
        const QString column = m_query->fields().front().name;
        values.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            const QString value = m_query->textAt(row, column);
            // Blank and whitespace-only values are skipped. Other values are kept as stored,
            // without trimming.
            if (!value.trimmed().isEmpty())
                values << value;
        }
        m_query->close(); // the values are kept here; the rows need not be
    });
    std::sort(values.begin(), values.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    const QString kept = text();
    // The blocker keeps clear() and addItems from emitting index and text changes to listeners.
    // setEditText then restores what the user had typed, which clear() erased.
    const QSignalBlocker blocker(this);
    clear();
    addItems(values);
    setEditText(kept);
}
