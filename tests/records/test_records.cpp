/*
 * Unit tests for the inventory record types. They check the state a default-constructed record
 * starts in, and that deleting a machine through its base type frees every part and installation
 * it holds. They also check that a typed list returns null for an entry of another type, how
 * TLines splits and rejoins text, and how dates convert to and from a day count.
 */
#include "TestEnvironment.h"
#include "records/InventoryObjects.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Records, FreshRecordsAreEmptyWithTheirListsInPlace)
{
    // A default-constructed machine has empty text, zero keys and dates, and each of its lists
    // already built with no entries, so a caller can Add to them at once.
    TComputer machine;
    EXPECT_TRUE(machine.Description.isEmpty());
    EXPECT_EQ(machine.ID, 0);
    EXPECT_EQ(machine.Notes.Count(), 0);
    EXPECT_EQ(machine.CustomValues.Count(), 0);
    EXPECT_EQ(machine.VendorID, 0);
    EXPECT_EQ(machine.NextService, 0.0);
    EXPECT_EQ(machine.PurchaseDate, 0.0);
    EXPECT_EQ(machine.Parts.Count(), 0);
    EXPECT_EQ(machine.Installations.Count(), 0);
    EXPECT_EQ(machine.PartTemplates.Count(), 0);
    EXPECT_EQ(machine.InstallationTemplates.Count(), 0);

    TServiceLog log;
    EXPECT_FALSE(log.Done);
    EXPECT_EQ(log.Details.Count(), 0);
    EXPECT_EQ(log.ItemID, 0);
    TSoftwareProduct product;
    EXPECT_EQ(product.MediaList.Count(), 0);
    TVendor vendor;
    EXPECT_EQ(vendor.PostalAddress.Count(), 0);
    EXPECT_TRUE(vendor.Email.isEmpty());
    TSoftwareMedium medium;
    EXPECT_EQ(medium.Licenses, 0);
}

// A part that counts how many of its kind are alive.
struct CountedPart : TPart {
    // Shared by every CountedPart in the process; the override on the destructor means TPart's
    // destructor is virtual, so deleting through a base pointer still lowers it.
    static int alive;
    CountedPart() { ++alive; }
    ~CountedPart() override { --alive; }
};
int CountedPart::alive = 0;

// A separate counter from the parts, so the test can tell which list failed to release its
// entries.
struct CountedInstallation : TSoftwareInstallation {
    static int alive;
    CountedInstallation() { ++alive; }
    ~CountedInstallation() override { --alive; }
};
int CountedInstallation::alive = 0;

TEST(Records, DestroyingAMachineReleasesEveryEntry)
{
    {
        auto* machine = new TComputer;
        // Add returns the index the new entry got, so three adds in a row must return 0, 1 and 2.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(machine->Parts.Add(new CountedPart), i);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(machine->Installations.Add(new CountedInstallation), i);
        EXPECT_EQ(CountedPart::alive, 3);
        EXPECT_EQ(CountedInstallation::alive, 4);
        EXPECT_NE(machine->Parts.Items(2), nullptr);
        delete static_cast<TInventoryItem*>(machine); // through the base, as a caller holding any record would
    }
    // Both counters back at zero prove the machine's destructor deleted the objects in both lists,
    // not just the pointers to them.
    EXPECT_EQ(CountedPart::alive, 0);
    EXPECT_EQ(CountedInstallation::alive, 0);
}

TEST(Records, TypedAccessToPartsAndTemplates)
{
    TParts parts;
    auto* part = new TPart;
    part->SerialNumber = "SN1";
    parts.Add(part);
    EXPECT_EQ(parts.Items(0), part);
    EXPECT_EQ(parts.Items(0)->SerialNumber, "SN1");
    parts.Add(new TPartTemplate); // a template is not a part: typed access says so
    // Items checks the entry's real type and gives null on a mismatch, while Count still includes
    // that entry.
    EXPECT_EQ(parts.Items(1), nullptr);
    EXPECT_EQ(parts.Count(), 2);
}

TEST(Records, LinesKeepTheirBreaks)
{
    TLines address;
    // The input mixes a bare LF and a CRLF break; both end a line, and Text rejoins with LF alone,
    // so the CR is dropped.
    address.SetText("PO Box 12\nBramley\r\nBR4 8AB");
    ASSERT_EQ(address.Count(), 3);
    EXPECT_EQ(address[0], "PO Box 12");
    EXPECT_EQ(address[1], "Bramley");
    EXPECT_EQ(address[2], "BR4 8AB");
    EXPECT_EQ(address.Text(), "PO Box 12\nBramley\nBR4 8AB");
    // Empty text yields no lines at all, not one empty line.
    address.SetText("");
    EXPECT_EQ(address.Count(), 0);
    // A trailing break must come back out of Text unchanged.
    address.SetText("ends with a break\n");
    EXPECT_EQ(address.Text(), "ends with a break\n");
}

TEST(Records, DatesCountDaysFromTheEndOf1899)
{
    EXPECT_EQ(daysFromDate(QDate(1899, 12, 30)), 0.0);
    // Two days after day zero counts 2.0, so the count is whole days with day zero at 0.
    EXPECT_EQ(daysFromDate(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(daysFromDate(QDate(2026, 12, 13)), 46369.0);
    // An invalid QDate maps to the kNoDate marker.
    EXPECT_EQ(daysFromDate(QDate()), kNoDate);
    EXPECT_EQ(dateFromDays(46369.0), QDate(2026, 12, 13));
    EXPECT_EQ(dateFromDays(46369.75), QDate(2026, 12, 13)); // a time of day is ignored
    // The marker, NaN, both infinities and magnitudes far outside any date range all give an
    // invalid QDate instead of overflowing.
    for (const double none : {kNoDate, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300, -1e300})
        EXPECT_FALSE(dateFromDays(none).isValid()) << none;
}

} // namespace
