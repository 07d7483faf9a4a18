// PartTemplateKeeper: reads a part template.

#include "keepers/KeeperSupport.h"

#include "core/AppError.h"

using namespace keeper;

KEEPER_ENTRY TPartTemplate* QN_PartTemplates_WithID(qint32 key)
{
    std::unique_ptr<TPartTemplate> result;
    run([&] {
        Session s;
        // Reading by the "ID" column finds at most the one template with that key. None found
        // becomes an error, and the caller gets null.
        auto parts = readPartTemplates(s, "ID", key);
        if (parts.empty())
            throw AppError(QStringLiteral("The part template no longer exists; it may have been deleted."));
        result = std::move(parts.front());
    });
    return result.release();
}
STORE_ENTRY_TYPE_CHECK(QN_PartTemplates_WithID);
