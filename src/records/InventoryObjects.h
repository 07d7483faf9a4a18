#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The entity records that carry one inventory entity (or template) between the program
// and the store libraries. Records never touch the database. A record owns its lists and
// every entry in them; destroying it releases them all.

#if defined(INVENTORYOBJECTS_BUILD)
#define INVENTORYOBJECTS_EXPORT __attribute__((visibility("default")))
#else
#define INVENTORYOBJECTS_EXPORT
#endif

// Dates in records: days since 1899-12-30; -1.0 means no date.
inline constexpr double kNoDate = -1.0;
INVENTORYOBJECTS_EXPORT double daysFromDate(const QDate& date); // kNoDate for an invalid date
INVENTORYOBJECTS_EXPORT QDate dateFromDays(double days); // invalid for kNoDate

// An owned list of text lines, for memo texts; the whole text goes in and comes out with
// its line breaks.
class INVENTORYOBJECTS_EXPORT TLines {
public:
    int Count() const { return int(m_lines.size()); }
    const QString& operator[](int index) const { return m_lines.at(index); }
    void Add(const QString& line) { m_lines.append(line); }
    void Clear() { m_lines.clear(); }
    QString Text() const; // lines joined by line breaks
    void SetText(const QString& text);
    const QStringList& Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// An ordered list that owns its entries.
template <typename T> class TOwnedList {
public:
    TOwnedList() = default;
    TOwnedList(const TOwnedList&) = delete;
    TOwnedList& operator=(const TOwnedList&) = delete;
    virtual ~TOwnedList() = default;
    int Count() const { return int(m_items.size()); }

protected:
    int append(T* entry)
    {
        m_items.emplace_back(entry);
        return Count() - 1;
    }
    T* at(int index) const { return m_items.at(std::size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// The value of one custom field on a record; this program never adds any.
struct TCustomValue {
    int CustomFieldID = 0;
    QString Value;
};

class INVENTORYOBJECTS_EXPORT TCustomValues : public TOwnedList<TCustomValue> { };

class INVENTORYOBJECTS_EXPORT TInventoryItem {
public:
    TInventoryItem();
    virtual ~TInventoryItem();
    TInventoryItem(const TInventoryItem&) = delete;
    TInventoryItem& operator=(const TInventoryItem&) = delete;

    TCustomValues CustomValues;
    QString Description;
    qint32 ID = 0;
    TLines Notes;
};

class TSoftwareInstallation;
class TPartTemplate;
class TPart;
class TSoftwareMedium;

class INVENTORYOBJECTS_EXPORT TInventoryItems : public TOwnedList<TInventoryItem> {
public:
    int Add(TInventoryItem* item) { return append(item); }
    TInventoryItem* Items(int index) const { return at(index); }
};

class INVENTORYOBJECTS_EXPORT TSoftwareInstallations : public TOwnedList<TSoftwareInstallation> {
public:
    int Add(TSoftwareInstallation* installation) { return append(installation); }
    TSoftwareInstallation* Items(int index) const { return at(index); }
};

class INVENTORYOBJECTS_EXPORT TSoftwareInstallationTemplates : public TSoftwareInstallations { };

class INVENTORYOBJECTS_EXPORT TPartTemplates : public TOwnedList<TPartTemplate> {
public:
    virtual int Add(TPartTemplate* part) { return append(part); }
    TPartTemplate* Items(int index) const { return at(index); }
};

class INVENTORYOBJECTS_EXPORT TParts : public TPartTemplates {
public:
    TPart* Items(int index) const;
};

class INVENTORYOBJECTS_EXPORT TSoftwareMedia : public TOwnedList<TSoftwareMedium> { };

class INVENTORYOBJECTS_EXPORT TComputerTemplate : public TInventoryItem {
public:
    TSoftwareInstallationTemplates InstallationTemplates;
    QString Location;
    QString Make;
    QString Model;
    TPartTemplates PartTemplates;
    QString Status;
    QString User;
    qint32 VendorID = 0;
    QString WarrantyDetails;
};

class INVENTORYOBJECTS_EXPORT TComputer : public TComputerTemplate {
public:
    TSoftwareInstallations Installations;
    QString SerialNumber;
    QString Name;
    double NextService = 0.0;
    TParts Parts;
    double PurchaseDate = 0.0;
};

class INVENTORYOBJECTS_EXPORT TPartTemplate : public TInventoryItem {
public:
    qint32 ComputerID = 0;
    QString Make;
    QString Model;
    qint32 VendorID = 0;
    QString WarrantyDetails;
};

class INVENTORYOBJECTS_EXPORT TPart : public TPartTemplate {
public:
    QString SerialNumber;
    double PurchaseDate = 0.0;
};

class INVENTORYOBJECTS_EXPORT TServiceLog : public TInventoryItem {
public:
    qint32 ComputerID = 0;
    TLines Details;
    bool Done = false;
    qint32 ItemID = 0;
    double ServiceDate = 0.0;
    qint32 SoftwareID = 0;
    QString Technician;
    double RepairDate = 0.0;
    qint32 VendorID = 0;
};

class INVENTORYOBJECTS_EXPORT TSoftwareInstallation : public TInventoryItem {
public:
    qint32 ComputerID = 0;
    qint32 ProductID = 0;
};

class INVENTORYOBJECTS_EXPORT TSoftwareMedium : public TInventoryItem {
public:
    qint32 Licenses = 0;
    QString Media;
    qint32 ProductID = 0;
    QString SerialNo;
    qint32 VendorID = 0;
};

class INVENTORYOBJECTS_EXPORT TSoftwareProduct : public TInventoryItem {
public:
    TSoftwareMedia MediaList;
    QString ProductName;
    QString Platform;
    QString Publisher;
    QString Version;
};

class INVENTORYOBJECTS_EXPORT TVendor : public TInventoryItem {
public:
    QString Organisation;
    TLines PostalAddress;
    TLines PhysicalAddress;
    QString Contact;
    QString Phone;
    QString Fax;
    QString Email;
};

// The failure of the last store-library call on this thread: an entry point never lets
// an error cross the library boundary, it leaves the message here for the caller.
extern "C" {
INVENTORYOBJECTS_EXPORT void QN_SetLastError(const char* message);
INVENTORYOBJECTS_EXPORT void QN_ClearLastError();
// The message, or nullptr when the last call succeeded.
INVENTORYOBJECTS_EXPORT const char* QN_LastError();
}
