#include "records/InventoryObjects.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <string>

namespace {

const QDate kDayZero(1899, 12, 30);

} // namespace

double daysFromDate(const QDate& date)
{
    return date.isValid() ? double(kDayZero.daysTo(date)) : kNoDate;
}

QDate dateFromDays(double days)
{
    if (days == kNoDate || !std::isfinite(days))
        return {};
    return kDayZero.addDays(qint64(std::floor(days)));
}

QString TLines::Text() const
{
    return m_lines.join(u'\n');
}

void TLines::SetText(const QString& text)
{
    m_lines.clear();
    if (text.isEmpty())
        return;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    m_lines = text.split(lineBreak);
}

TInventoryItem::TInventoryItem() = default;
TInventoryItem::~TInventoryItem() = default;

TPart* TParts::Items(int index) const
{
    return dynamic_cast<TPart*>(TPartTemplates::Items(index));
}

namespace {

std::optional<std::string>& lastError()
{
    thread_local std::optional<std::string> message;
    return message;
}

} // namespace

extern "C" {

void QN_SetLastError(const char* message)
{
    lastError() = std::string(message ? message : "Unknown error");
}

void QN_ClearLastError()
{
    lastError().reset();
}

const char* QN_LastError()
{
    return lastError() ? lastError()->c_str() : nullptr;
}
}
