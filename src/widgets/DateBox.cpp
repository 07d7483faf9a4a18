#include "widgets/DateBox.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A pop-up holding a calendar; picking a day closes it.
class CalendarPopup : public QWidget {
public:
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

    connect(m_edit, &QLineEdit::textEdited, this, &DateBox::edited);
    connect(m_edit, &QLineEdit::editingFinished, this, &DateBox::commitText);
    connect(m_calendarButton, &QToolButton::clicked, this, &DateBox::showCalendar);
}

QString DateBox::displayFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString DateBox::textFor(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, displayFormat()) : QString();
}

std::optional<QDate> DateBox::parsedDate() const
{
    const QString text = m_edit->text();
    QString bare = text;
    bare.remove(QRegularExpression(QStringLiteral("[\\s/.\\-]")));
    if (bare.isEmpty())
        return QDate();
    QDate date = QLocale().toDate(text.trimmed(), displayFormat());
    if (!date.isValid())
        date = QLocale().toDate(text.trimmed(), QLocale::ShortFormat);
    if (!date.isValid())
        date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDate DateBox::date() const
{
    return parsedDate().value_or(QDate());
}

bool DateBox::isEmpty() const
{
    const std::optional<QDate> parsed = parsedDate();
    return parsed && !parsed->isValid();
}

void DateBox::setDate(const QDate& date)
{
    m_committed = textFor(date);
    m_edit->setText(m_committed);
}

void DateBox::setDefaultToday(bool today)
{
    m_defaultToday = today;
    if (today && isEmpty())
        setDate(QDate::currentDate());
}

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

void DateBox::commitText()
{
    if (m_edit->text() == m_committed)
        return;
    const std::optional<QDate> parsed = parsedDate();
    if (!parsed) {
        Q_EMIT invalidDate(m_edit->text());
        return;
    }
    setDate(*parsed); // shows it in the standard form
    Q_EMIT dateChanged(*parsed);
}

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
