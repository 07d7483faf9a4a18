#include "ui/software/LicenceSpin.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

LicenceSpin::LicenceSpin(QWidget* parent) : QSpinBox(parent)
{
    setRange(1, 1);
    setAccelerated(true);
}

bool LicenceSpin::isOutOfRange(const QString& text) const
{
    QString digits = text;
    if (!prefix().isEmpty() && digits.startsWith(prefix()))
        digits.remove(0, prefix().size());
    if (!suffix().isEmpty() && digits.endsWith(suffix()))
        digits.chop(suffix().size());
    digits = digits.trimmed();
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return true;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > 18)
        return true; // far beyond any maximum; toLongLong would overflow
    const qlonglong count = digits.toLongLong();
    return count < minimum() || count > maximum();
}

bool LicenceSpin::outOfRange() const
{
    return isOutOfRange(lineEdit()->text());
}

int LicenceSpin::typedValue()
{
    if (!outOfRange())
        interpretText();
    return value();
}

QValidator::State LicenceSpin::validate(QString& input, int& pos) const
{
    // Refusing the keystroke would leave the user guessing why a digit did not appear.
    if (isOutOfRange(input))
        return QValidator::Intermediate;
    return QSpinBox::validate(input, pos);
}

void LicenceSpin::focusOutEvent(QFocusEvent* event)
{
    const QString typed = lineEdit()->text();
    const bool outside = isOutOfRange(typed);
    QSpinBox::focusOutEvent(event); // puts back the last valid count
    if (outside) {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->setText(typed);
    }
}

void LicenceSpin::keyPressEvent(QKeyEvent* event)
{
    // Enter with a count out of range goes to the dialog as typed, where OK refuses it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && outOfRange()) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}
