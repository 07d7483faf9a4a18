#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The entity records that carry one inventory entity (or template) between the program
// and the store libraries. Records never touch the database. A record owns its lists and
// every entry in them; destroying it releases them all.
//
// A record made inside a store library outlives that library: every record and list class
// has its constructor and destructor here out of line, so their code, virtual tables and
// type information live in this library only, never in a store library that is unloaded.

#define INVENTORYOBJECTS_EXPORT __attribute__((visibility("default")))

// Dates in records: days since 1899-12-30; -1.0 means no date.
inline constexpr double kNoDate = -1.0;
INVENTORYOBJECTS_EXPORT double daysFromDate(const QDate& date); // kNoDate for an invalid date
INVENTORYOBJECTS_EXPORT QDate dateFromDays(double days); // invalid for kNoDate and for no number of days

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

// An ordered list that owns its entries; instantiated for its five entry types in the
// records library only.
template <typename T> class TOwnedList {
public:
    TOwnedList();
    TOwnedList(const TOwnedList&) = delete;
    TOwnedList& operator=(const TOwnedList&) = delete;
    virtual ~TOwnedList();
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

class TInventoryItem;
class TSoftwareInstallation;
class TPartTemplate;
class TPart;
class TSoftwareMedium;

extern template class INVENTORYOBJECTS_EXPORT TOwnedList<TCustomValue>;
extern template class INVENTORYOBJECTS_EXPORT TOwnedList<TInventoryItem>;
extern template class INVENTORYOBJECTS_EXPORT TOwnedList<TSoftwareInstallation>;
extern template class INVENTORYOBJECTS_EXPORT TOwnedList<TPartTemplate>;
extern template class INVENTORYOBJECTS_EXPORT TOwnedList<TSoftwareMedium>;

class INVENTORYOBJECTS_EXPORT TCustomValues : public TOwnedList<TCustomValue> {
public:
    TCustomValues();
    ~TCustomValues() override;
};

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

class INVENTORYOBJECTS_EXPORT TInventoryItems : public TOwnedList<TInventoryItem> {
public:
    TInventoryItems();
    ~TInventoryItems() override;
    int Add(TInventoryItem* item) { return append(item); }
    TInventoryItem* Items(int index) const { return at(index); }
};

class INVENTORYOBJECTS_EXPORT TSoftwareInstallations : public TOwnedList<TSoftwareInstallation> {
public:
    TSoftwareInstallations();
    ~TSoftwareInstallations() override;
    int Add(TSoftwareInstallation* installation) { return append(installation); }
    TSoftwareInstallation* Items(int index) const { return at(index); }
};

class INVENTORYOBJECTS_EXPORT TSoftwareInstallationTemplates : public TSoftwareInstallations {
public:
    TSoftwareInstallationTemplates();
    ~TSoftwareInstallationTemplates() override;
};

class INVENTORYOBJECTS_EXPORT TPartTemplates : public TOwnedList<TPartTemplate> {
public:
    TPartTemplates();
    ~TPartTemplates() override;
    virtual int Add(TPartTemplate* part);
    TPartTemplate* Items(int index) const { return at(index); }
};

class INVENTORYOBJECTS_EXPORT TParts : public TPartTemplates {
public:
    TParts();
    ~TParts() override;
    TPart* Items(int index) const;
};

class INVENTORYOBJECTS_EXPORT TSoftwareMedia : public TOwnedList<TSoftwareMedium> {
public:
    TSoftwareMedia();
    ~TSoftwareMedia() override;
};

class INVENTORYOBJECTS_EXPORT TComputerTemplate : public TInventoryItem {
public:
    TComputerTemplate();
    ~TComputerTemplate() override;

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
    TComputer();
    ~TComputer() override;

    TSoftwareInstallations Installations;
    QString SerialNumber;
    QString Name;
    double NextService = 0.0;
    TParts Parts;
    double PurchaseDate = 0.0;
};

class INVENTORYOBJECTS_EXPORT TPartTemplate : public TInventoryItem {
public:
    TPartTemplate();
    ~TPartTemplate() override;

    qint32 ComputerID = 0;
    QString Make;
    QString Model;
    qint32 VendorID = 0;
    QString WarrantyDetails;
};

class INVENTORYOBJECTS_EXPORT TPart : public TPartTemplate {
public:
    TPart();
    ~TPart() override;

    QString SerialNumber;
    double PurchaseDate = 0.0;
};

class INVENTORYOBJECTS_EXPORT TServiceLog : public TInventoryItem {
public:
    TServiceLog();
    ~TServiceLog() override;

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
    TSoftwareInstallation();
    ~TSoftwareInstallation() override;

    qint32 ComputerID = 0;
    qint32 ProductID = 0;
};

class INVENTORYOBJECTS_EXPORT TSoftwareMedium : public TInventoryItem {
public:
    TSoftwareMedium();
    ~TSoftwareMedium() override;

    qint32 Licenses = 0;
    QString Media;
    qint32 ProductID = 0;
    QString SerialNo;
    qint32 VendorID = 0;
};

class INVENTORYOBJECTS_EXPORT TSoftwareProduct : public TInventoryItem {
public:
    TSoftwareProduct();
    ~TSoftwareProduct() override;

    TSoftwareMedia MediaList;
    QString ProductName;
    QString Platform;
    QString Publisher;
    QString Version;
};

class INVENTORYOBJECTS_EXPORT TVendor : public TInventoryItem {
public:
    TVendor();
    ~TVendor() override;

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
