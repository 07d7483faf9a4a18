#pragma once

#include <QDate>
#include <QWidget>
#include <optional>

class QLocale;

class QLineEdit;
class QToolButton;
class QCalendarWidget;

// A date entry box: the locale's short date with a four-digit year, a calendar pop-up
// and an empty state meaning "no date". Empty text, or a text of only blanks and date
// separators (the blank mask "  /  /    "), reads as no date.
class DateBox : public QWidget {
    Q_OBJECT

public:
    explicit DateBox(QWidget* parent = nullptr);
    ~DateBox() override;

    // The date shown; invalid when the box is empty or its text is not a date.
    QDate date() const;
    // The date typed: nullopt when the text is not a date, an invalid QDate when empty.
    std::optional<QDate> parsedDate() const;
    bool isEmpty() const;
    void setDate(const QDate& date); // an invalid date empties the box
    void clear() { setDate(QDate()); }

    // Whether a new box starts at today's date.
    void setDefaultToday(bool today);
    bool defaultsToToday() const { return m_defaultToday; }

    // Adds a button that empties the box, with a hint.
    void setClearButton(bool shown, const QString& hint = {});

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    QLineEdit* lineEdit() const { return m_edit; }
    static QString displayFormat();
    static QString textFor(const QDate& date);
    // Reads a typed date in the locale's order of day, month and year, with digits or a
    // month name; a two-digit year falls in 1950 to 2049. nullopt when it is not a date,
    // an invalid QDate when the text is empty or only the blank mask.
    static std::optional<QDate> parse(const QString& text, const QLocale& locale);

    // Notes that the user was told the text is not a date, so that leaving the box does
    // not say it again; typing clears the note.
    void markInvalidReported() { m_invalidReported = true; }

Q_SIGNALS:
    void edited(); // the user started changing the text
    void dateChanged(const QDate& date); // the user committed a date (invalid: none)
    void invalidDate(const QString& text); // the user left text that is not a date

private:
    void commitText();
    void showCalendar();

    QLineEdit* m_edit;
    QToolButton* m_calendarButton;
    QToolButton* m_clearButton = nullptr;
    bool m_defaultToday = false;
    bool m_readOnly = false;
    bool m_invalidReported = false;
    QString m_committed;
};
