#pragma once

#include <QtGlobal>
#include <type_traits>

// The function type of every store-library entry point, declared once: each library checks
// that its export has this type, and the program calls it through this type.

class TComputer;
class TComputerTemplate;
class TPart;
class TPartTemplate;
class TServiceLog;
class TSoftwareInstallation;
class TSoftwareMedium;
class TSoftwareProduct;
class TVendor;

namespace store {

// VendorKeeper
using QN_Vendors_NewVendor_t = void(TVendor*);
using QN_Vendors_DeleteVendor_t = void(qint32);
// PartKeeper
using QN_Parts_NewPart_t = void(TPart*);
using QN_Parts_DeletePart_t = void(qint32);
using QN_Parts_InstallPart_t = void(qint32 machine, qint32 part);
using QN_Parts_UninstallPart_t = void(qint32);
// ServiceKeeper
using QN_Service_NewServiceLog_t = void(TServiceLog*);
using QN_Service_DeleteServiceLog_t = void(qint32);
// MachineKeeper
using QN_Computers_NewComputer_t = void(TComputer*);
using QN_Computers_DeleteComputer_t = void(qint32);
// MediaKeeper
using QN_SoftwareMedia_NewMedium_t = void(TSoftwareMedium*);
using QN_SoftwareMedia_DeleteMedium_t = void(qint32);
// InstallKeeper
using QN_SoftwareInstallations_NewInstallation_t = void(TSoftwareInstallation*);
using QN_SoftwareInstallations_DeleteInstallation_t = void(qint32);
// ProductKeeper
using QN_SoftwareProducts_NewProduct_t = void(TSoftwareProduct*);
using QN_SoftwareProducts_DeleteProduct_t = void(qint32);
// MachineTemplateKeeper: a new record that the caller destroys.
using QN_ComputerTemplates_WithID_t = TComputerTemplate*(qint32);
// PartTemplateKeeper: a new record that the caller destroys.
using QN_PartTemplates_WithID_t = TPartTemplate*(qint32);

} // namespace store

// Refuses to compile an entry point whose type differs from the one the program calls.
#define STORE_ENTRY_TYPE_CHECK(entry)                                                                                  \
    static_assert(std::is_same_v<decltype(entry), store::entry##_t>, #entry " differs from its declared type")
