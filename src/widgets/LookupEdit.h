#pragma once

#include <QComboBox>
#include <QPointer>

class Query;

// A free-text edit with a drop-down list of suggestions, the distinct stored values of one
// field; the text typed is what counts. The suggestions are read the first time they are
// needed (the list is dropped down or the user types), not when the window opens, so a
// window with several lookup edits opens at once however large the inventory is. Without
// a query the list stays empty.
class LookupEdit : public QComboBox {
    Q_OBJECT

public:
    explicit LookupEdit(QWidget* parent = nullptr);

    // A query whose first column gives the suggestions: "SELECT DISTINCT <field> FROM <table>",
    // over the opened inventory, owned by `owner`.
    static Query* distinctValues(QObject* owner, const QString& objectName, const QString& table, const QString& field);

    // Suggests the values of the query's first column, read when first needed; nullptr for none.
    void setSuggestions(Query* query);
    Query* suggestions() const;
    bool suggestionsLoaded() const { return m_loaded; }

    QString text() const { return currentText(); }
    void setText(const QString& text);
    // Limits what can be typed to a number of characters (0: no limit).
    void setMaxLength(int characters);

    void showPopup() override;

Q_SIGNALS:
    void edited(); // the user changed the text

private:
    // Reads the suggestions once; a query that cannot be read leaves the list empty.
    void loadSuggestions();

    QPointer<Query> m_query;
    bool m_loaded = false;
};
