#pragma once

#include "records/InventoryObjects.h"
#include "records/StoreEntryPoints.h"
#include "records/StoreLibrary.h"

#include <memory>
#include <type_traits>
#include <utility>

// Typed calls of the store libraries' entry points, one class per entry point. Making one
// loads its library and looks up the entry point, raising the gateway's failure texts;
// calling it runs the entry point and raises the failure that the library reports. The
// library is unloaded when the object and every record it returned are gone:
//
//     auto deleteVendor = store::DeleteVendor(); // loaded: nothing has changed yet
//     vendors->cancel();
//     deleteVendor(key);

namespace store {

// A record that a store library made, which keeps that library loaded until the record
// has been destroyed.
template <typename Record> class Returned {
public:
    Returned(std::shared_ptr<const StoreLibrary> library, Record* record)
        : m_library(std::move(library)), m_record(record)
    {
    }
    Returned(Returned&&) noexcept = default;
    // Assigning would free the old library before the old record.
    Returned& operator=(Returned&&) = delete;

    Record* get() const { return m_record.get(); }
    Record* operator->() const { return m_record.get(); }
    Record& operator*() const { return *m_record; }

private:
    std::shared_ptr<const StoreLibrary> m_library; // declared first, so released last
    std::unique_ptr<Record> m_record;
};

template <typename Function> class EntryPoint;

template <typename Result, typename... Args> class EntryPoint<Result(Args...)> {
    static_assert(std::is_void_v<Result> || std::is_pointer_v<Result>, "entry points return nothing or a record");

public:
    // Runs the entry point once. Returns nothing, or the record it made as a Returned.
    auto operator()(Args... args) const
    {
        StoreLibrary::beginCall();
        if constexpr (std::is_void_v<Result>) {
            m_entry(args...);
            StoreLibrary::endCall();
        } else {
            Returned<std::remove_pointer_t<Result>> record(m_library, m_entry(args...));
            StoreLibrary::endCall();
            return record;
        }
    }

protected:
    EntryPoint(const char* library, const char* name)
        : m_library(std::make_shared<const StoreLibrary>(QLatin1String(library))),
          m_entry(reinterpret_cast<Result (*)(Args...)>(m_library->entry(name)))
    {
    }

private:
    std::shared_ptr<const StoreLibrary> m_library;
    Result (*m_entry)(Args...);
};

// The call of one entry point, named after what it does.
#define STORE_CALL(call, library, entry)                                                                               \
    struct call : EntryPoint<entry##_t> {                                                                              \
        call() : EntryPoint(#library, #entry) { }                                                                      \
    }

STORE_CALL(NewVendor, VendorKeeper, QN_Vendors_NewVendor);
STORE_CALL(DeleteVendor, VendorKeeper, QN_Vendors_DeleteVendor);
STORE_CALL(NewPart, PartKeeper, QN_Parts_NewPart);
STORE_CALL(DeletePart, PartKeeper, QN_Parts_DeletePart);
STORE_CALL(InstallPart, PartKeeper, QN_Parts_InstallPart);
STORE_CALL(UninstallPart, PartKeeper, QN_Parts_UninstallPart);
STORE_CALL(NewServiceLog, ServiceKeeper, QN_Service_NewServiceLog);
STORE_CALL(DeleteServiceLog, ServiceKeeper, QN_Service_DeleteServiceLog);
STORE_CALL(NewComputer, MachineKeeper, QN_Computers_NewComputer);
STORE_CALL(DeleteComputer, MachineKeeper, QN_Computers_DeleteComputer);
STORE_CALL(NewMedium, MediaKeeper, QN_SoftwareMedia_NewMedium);
STORE_CALL(DeleteMedium, MediaKeeper, QN_SoftwareMedia_DeleteMedium);
STORE_CALL(NewInstallation, InstallKeeper, QN_SoftwareInstallations_NewInstallation);
STORE_CALL(DeleteInstallation, InstallKeeper, QN_SoftwareInstallations_DeleteInstallation);
STORE_CALL(NewProduct, ProductKeeper, QN_SoftwareProducts_NewProduct);
STORE_CALL(DeleteProduct, ProductKeeper, QN_SoftwareProducts_DeleteProduct);
STORE_CALL(ComputerTemplateWithID, MachineTemplateKeeper, QN_ComputerTemplates_WithID);
STORE_CALL(PartTemplateWithID, PartTemplateKeeper, QN_PartTemplates_WithID);

#undef STORE_CALL

} // namespace store
