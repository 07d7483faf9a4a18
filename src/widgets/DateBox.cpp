/*
 * Date entry widget built from a line edit and a calendar pop-up button, with an optional clear
 * button. parse reads the typed text: an ISO date, three numbers in the locale's day, month and
 * year order, or two numbers and a month name. m_committed holds the text last set, so leaving the
 * edit unchanged emits nothing. Typing emits edited. Finishing the edit either commits a parsed
 * date as dateChanged, or emits invalidDate once until the user types again. The calendar and
 * clear buttons go through setDate and emit edited, then dateChanged, unless the box is read-only.
 */
#include "widgets/DateBox.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// A pop-up holding a calendar; picking a day closes it.
class CalendarPopup : public QWidget {
public:
    // A Qt::Popup window closes when the user clicks outside it. With WA_DeleteOnClose it is
    // deleted whenever it closes, whether by a pick or otherwise, so showCalendar need not keep
    // it.
    explicit CalendarPopup(QWidget* parent) : QWidget(parent, Qt::Popup)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        calendar = new QCalendarWidget(this);
        calendar->setObjectName(QStringLiteral("calPopup"));
        calendar->setGridVisible(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(calendar);
    }
    QCalendarWidget* calendar;
};

} // namespace

// The line edit takes focus for the whole box. The buttons refuse focus, so clicking them leaves
// the focus in the line edit. The placeholder shows the display format in lower case, and the
// calendar button has a single character as its label.
DateBox::DateBox(QWidget* parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtDate"));
    m_edit->setPlaceholderText(displayFormat().toLower());
    m_calendarButton = new QToolButton(this);
    m_calendarButton->setObjectName(QStringLiteral("btnCalendar"));
    m_calendarButton->setText(QStringLiteral("\u25BE"));
    m_calendarButton->setToolTip(QStringLiteral("Choose a date from the calendar"));
    m_calendarButton->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit);
    layout->addWidget(m_calendarButton);
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Only user typing (textEdited, not setText) resets the invalid note, so the next bad text
    // left in the box is reported again.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_invalidReported = false;
        Q_EMIT edited();
    });
    // editingFinished fires on Return and on losing focus; commitText decides whether anything
    // changed.
    connect(m_edit, &QLineEdit::editingFinished, this, &DateBox::commitText);
    connect(m_calendarButton, &QToolButton::clicked, this, &DateBox::showCalendar);
}

// Destroying the box takes the focus from its line edit, which then finishes editing: by then
// the box is no longer a DateBox, so it must not hear of it.
DateBox::~DateBox()
{
    disconnect(m_edit, nullptr, this, nullptr);
}

// Takes the locale's short date format and widens a two-letter year to four letters. For example,
// "dd.MM.yy" becomes "dd.MM.yyyy". A format already holding "yyyy" is kept as it is.
QString DateBox::displayFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// An invalid date gives empty text, which parse reads back as an invalid QDate, meaning no date.
QString DateBox::textFor(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, displayFormat()) : QString();
}

namespace {

// The order of day, month and year in a date format, as the letters 'd', 'M' and 'y'.
QString fieldOrder(const QString& format)
{
    // Keeps the first occurrence of each letter, so "M/d/yyyy" gives "Mdy". A format lacking one
    // of the three letters falls back to day, month, year.
    QString order;
    for (const QChar c : format)
        if ((c == u'd' || c == u'M' || c == u'y') && !order.contains(c))
            order += c;
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

// Returns 1 to 12 for the first month whose long, short or narrow name, in format or standalone
// form and with dots removed, equals the word ignoring case. Returns 0 when none does. One-letter
// names are skipped, because narrow names repeat across months.
int monthOfName(const QString& word, const QLocale& locale)
{
    for (int month = 1; month <= 12; ++month)
        for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
            const QString name = locale.monthName(month, type);
            const QString standalone = locale.standaloneMonthName(month, type);
            for (QString candidate : {name, standalone})
                if (candidate.size() > 1 && candidate.remove(u'.').compare(word, Qt::CaseInsensitive) == 0)
                    return month;
        }
    return 0;
}

} // namespace

std::optional<QDate> DateBox::parse(const QString& text, const QLocale& locale)
{
    // Blanks and the separators slash, dot and hyphen are stripped only to test for emptiness, so
    // "  /  /    " reads as no date. The tokens below are taken from the trimmed text.
    const QString trimmed = text.trimmed();
    QString bare = trimmed;
    bare.remove(QRegularExpression(QStringLiteral("[\\s/.\\-]")));
    if (bare.isEmpty())
        return QDate();
    if (const QDate iso = QDate::fromString(trimmed, Qt::ISODate); iso.isValid())
        return iso;

    // Numbers and words, in the order typed.
    static const QRegularExpression token(QStringLiteral("(\\d+)|(\\p{L}+)"));
    QStringList numbers;
    int month = 0;
    QString order = fieldOrder(locale.dateFormat(QLocale::ShortFormat));
    // Each match is either a run of digits or a run of letters; any other character serves only as
    // a separator. A second word, or a word that names no month, makes the text not a date.
    for (auto it = token.globalMatch(trimmed); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0) {
            numbers << m.captured(1);
        } else {
            if (month != 0)
                return std::nullopt;
            month = monthOfName(m.captured(2), locale);
            if (month == 0)
                return std::nullopt;
        }
    }
    int values[3] = {0, 0, 0}; // day, month, year
    QString yearDigits;
    // A month name fills the month slot, so exactly two numbers must remain and 'M' is dropped
    // from the order. For example, "dMy" becomes "dy", so the first number is the day and the
    // second is the year. Without a month name, exactly three numbers are needed.
    if (month != 0) {
        if (numbers.size() != 2)
            return std::nullopt;
        order.remove(u'M');
        values[1] = month;
    } else if (numbers.size() != 3) {
        return std::nullopt;
    }
    for (int i = 0; i < numbers.size(); ++i) {
        const QChar part = order[i];
        const int number = numbers[i].toInt();
        if (part == u'd')
            values[0] = number;
        else if (part == u'M')
            values[1] = number;
        else {
            values[2] = number;
            yearDigits = numbers[i];
        }
    }
    // The year's digit count, not its value, decides. One or two digits fall in 1950 to 2049:
    // below 50 adds 2000, otherwise 1900. Four digits are taken as typed. Three digits, or five or
    // more, reject the text.
    if (yearDigits.size() <= 2)
        values[2] += values[2] < 50 ? 2000 : 1900;
    else if (yearDigits.size() != 4)
        return std::nullopt;
    // QDate rejects impossible combinations such as month 13, or day 31 in a 30-day month, so the
    // text then reads as not a date.
    const QDate date(values[2], values[1], values[0]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> DateBox::parsedDate() const
{
    return parse(m_edit->text(), QLocale());
}

QDate DateBox::date() const
{
    return parsedDate().value_or(QDate());
}

// Empty means the text parses as no date; text that is not a date is not empty.
bool DateBox::isEmpty() const
{
    const std::optional<QDate> parsed = parsedDate();
    return parsed && !parsed->isValid();
}

// The text is recorded as committed before it is shown, so the editingFinished that may follow
// sees no change and emits nothing.
void DateBox::setDate(const QDate& date)
{
    m_committed = textFor(date);
    m_edit->setText(m_committed);
}

// Only an empty box is filled with today's date; a box holding a date, or unparsable text, keeps
// it.
void DateBox::setDefaultToday(bool today)
{
    m_defaultToday = today;
    if (today && isEmpty())
        setDate(QDate::currentDate());
}

// Hiding the button deletes it. Showing it creates the button once and adds it at the end of the
// layout, after the calendar button; later calls only update its hint.
void DateBox::setClearButton(bool shown, const QString& hint)
{
    if (!shown) {
        delete m_clearButton;
        m_clearButton = nullptr;
        return;
    }
    if (!m_clearButton) {
        m_clearButton = new QToolButton(this);
        m_clearButton->setObjectName(QStringLiteral("btnClear"));
        m_clearButton->setText(QStringLiteral("\u2715"));
        m_clearButton->setFocusPolicy(Qt::NoFocus);
        layout()->addWidget(m_clearButton);
        // edited is sent before the box is cleared, so a listener can prepare for the change.
        // dateChanged then carries the invalid date, meaning none.
        connect(m_clearButton, &QToolButton::clicked, this, [this] {
            if (m_readOnly)
                return;
            Q_EMIT edited();
            clear();
            Q_EMIT dateChanged(QDate());
        });
    }
    m_clearButton->setToolTip(hint);
}

void DateBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
    m_calendarButton->setEnabled(!readOnly);
    if (m_clearButton)
        m_clearButton->setEnabled(!readOnly);
}

// Text unchanged since the last setDate commits nothing. Text that is not a date stays in the box
// and is reported once. The flag stays set until the user types, or markInvalidReported sets it,
// so repeated focus changes do not repeat the report.
void DateBox::commitText()
{
    if (m_edit->text() == m_committed)
        return;
    const std::optional<QDate> parsed = parsedDate();
    if (!parsed) {
        if (!std::exchange(m_invalidReported, true))
            Q_EMIT invalidDate(m_edit->text());
        return;
    }
    setDate(*parsed); // shows it in the standard form
    Q_EMIT dateChanged(*parsed);
}

// Opens the pop-up just below the box's left edge, on the box's date, or on today when the box
// holds none. A click, or an activation routed to clicked, sets the date, emitting edited first
// and dateChanged after. It then closes the pop-up, which deletes it.
void DateBox::showCalendar()
{
    if (m_readOnly)
        return;
    auto* popup = new CalendarPopup(this);
    const QDate current = date();
    popup->calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    connect(popup->calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate& picked) {
        Q_EMIT edited();
        setDate(picked);
        Q_EMIT dateChanged(picked);
        popup->close();
    });
    connect(popup->calendar, &QCalendarWidget::activated, popup->calendar, &QCalendarWidget::clicked);
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    popup->calendar->setFocus();
}
