/*
 * Gives the records their out-of-line parts so their code stays in this library: date conversion
 * between QDate and a day count from 1899-12-30, memo text splitting and joining, the explicit
 * list instantiations, and every record's constructor and destructor. It also keeps a per-thread
 * last-error message, which entry points set and callers read through the extern "C" functions.
 */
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
    // Example: 1900-01-01 lies 2 days after day zero, giving 2.0.
    return date.isValid() ? double(kDayZero.daysTo(date)) : kNoDate;
}

QDate dateFromDays(double days)
{
    // Beyond any calendar date, and too large to count in whole days.
    constexpr double kFarthest = 1e11;
    if (days == kNoDate || !std::isfinite(days) || std::fabs(days) > kFarthest)
        return {};
    // floor drops any fraction, so 2.75 gives 1900-01-01 and -0.5 gives 1899-12-29.
    return kDayZero.addDays(qint64(std::floor(days)));
}

QString TLines::Text() const
{
    return m_lines.join(u'\n');
}

void TLines::SetText(const QString& text)
{
    m_lines.clear();
    // Empty text yields no lines, not the single empty line that split would give.
    if (text.isEmpty())
        return;
    // The alternation tries \r\n before a lone \r, so "a\r\nb" gives two lines rather than three.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    m_lines = text.split(lineBreak);
}

template <typename T> TOwnedList<T>::TOwnedList() = default;
template <typename T> TOwnedList<T>::~TOwnedList() = default;

template class TOwnedList<TCustomValue>;
template class TOwnedList<TInventoryItem>;
template class TOwnedList<TSoftwareInstallation>;
template class TOwnedList<TPartTemplate>;
template class TOwnedList<TSoftwareMedium>;

TCustomValues::TCustomValues() = default;
TCustomValues::~TCustomValues() = default;
TInventoryItems::TInventoryItems() = default;
TInventoryItems::~TInventoryItems() = default;
TSoftwareInstallations::TSoftwareInstallations() = default;
TSoftwareInstallations::~TSoftwareInstallations() = default;
TSoftwareInstallationTemplates::TSoftwareInstallationTemplates() = default;
TSoftwareInstallationTemplates::~TSoftwareInstallationTemplates() = default;
TPartTemplates::TPartTemplates() = default;
TPartTemplates::~TPartTemplates() = default;
TParts::TParts() = default;
TParts::~TParts() = default;
TSoftwareMedia::TSoftwareMedia() = default;
TSoftwareMedia::~TSoftwareMedia() = default;

int TPartTemplates::Add(TPartTemplate* part)
{
    return append(part);
}

TPart* TParts::Items(int index) const
{
    // Gives nullptr for an entry that is a TPartTemplate but not a TPart, since Add accepts
    // either.
    return dynamic_cast<TPart*>(TPartTemplates::Items(index));
}

TInventoryItem::TInventoryItem() = default;
TInventoryItem::~TInventoryItem() = default;
TComputerTemplate::TComputerTemplate() = default;
TComputerTemplate::~TComputerTemplate() = default;
TComputer::TComputer() = default;
TComputer::~TComputer() = default;
TPartTemplate::TPartTemplate() = default;
TPartTemplate::~TPartTemplate() = default;
TPart::TPart() = default;
TPart::~TPart() = default;
TServiceLog::TServiceLog() = default;
TServiceLog::~TServiceLog() = default;
TSoftwareInstallation::TSoftwareInstallation() = default;
TSoftwareInstallation::~TSoftwareInstallation() = default;
TSoftwareMedium::TSoftwareMedium() = default;
TSoftwareMedium::~TSoftwareMedium() = default;
TSoftwareProduct::TSoftwareProduct() = default;
TSoftwareProduct::~TSoftwareProduct() = default;
TVendor::TVendor() = default;
TVendor::~TVendor() = default;

namespace {

std::optional<std::string>& lastError()
{
    // thread_local keeps each thread's message apart; an empty optional means the last call
    // succeeded.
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
    // The pointer stays valid only until this thread next sets or clears the message.
    return lastError() ? lastError()->c_str() : nullptr;
}
}
