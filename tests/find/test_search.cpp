/*
 * Tests search::statement, which turns a record kind, a field index, typed text, the partial-match
 * flag and an optional date into SQL with named placeholders plus the values to bind. The
 * SearchTest fixture fills a small inventory, and keys() runs each built statement through a
 * prepared query and returns the keys of the matching records in the order they come back. The
 * parameterised TextSearch table covers exact and partial matches, letter case, wildcard and
 * pattern characters, quotes and SQL-shaped text. Further tests cover dates, the refusal of
 * out-of-range kinds, fields and non-numbers with AppError messages, and check that typed text
 * never appears in the SQL itself.
 */
#include "TestInventory.h"
#include "core/AppError.h"
#include "data/Database.h"
#include "find/SearchFields.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <vector>

namespace {

using search::statement;

// A small inventory whose values differ only in the ways a search must tell apart: letter
// case, wildcard characters, quotes and the characters of other pattern languages.
class SearchTest : public ::testing::Test {
protected:
    // Pairs of rows differ in one point only: vendors 1 and 2 in letter case and in '-' versus '_'
    // in the phone. Vendor 4 has a NULL phone, vendor 5 NULL notes and computer 3 no purchase
    // date, so empty searches can be told apart from NULLs.
    void SetUp() override
    {
        inventory = std::make_unique<TestInventory>();
        sql("INSERT INTO Vendors (ID, Organisation, Phone, Notes) VALUES "
            "(1, 'Harbour Systems', '555-100', 'Holds the escrow keys'), "
            "(2, 'harbour systems', '555_100', 'escrow agent since 2019'), "
            "(3, 'O''Brien & Co', '50%', 'Escrow? no'), "
            "(4, 'Star*Net [EU]', NULL, 'pays in 100% cash'), "
            "(5, 'Quest?', '5-100', NULL)");
        sql("INSERT INTO Computers (ID, Name, \"Purchase Date\") VALUES (1, 'ACC-LT-1', '2024-03-05'), "
            "(2, 'acc-lt-2', '2023-11-30'), (3, 'BRAVO', NULL)");
        sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office'), (2, 'office tools'), "
            "(3, 'Atlas')");
        sql("INSERT INTO SoftwareMedia (MediaID, ProductID, Media, Licenses) VALUES (1, 1, 'CD', 5), "
            "(2, 1, 'DVD', 15), (3, 2, 'CD', 50), (4, 3, 'CD', 2)");
        sql("INSERT INTO InstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 1, 1), (2, 2, 3), (3, 2, 1), "
            "(4, 3, 2), (5, 3, 1)");
    }

    void sql(const char* statementText) { inventory->sql(QString::fromUtf8(statementText)); }

    // The keys, in order, of the records a search finds.
    std::vector<int> keys(int kind, int field, const QString& text, bool partial, std::optional<QDate> date = {})
    {
        // The statement's values are keyed by name without the colon, so each one is bound as ':'
        // plus its name.
        const search::Statement s = statement(kind, field, text, partial, date);
        QSqlQuery query = inventory->other().prepare(s.sql);
        for (auto it = s.values.constBegin(); it != s.values.constEnd(); ++it)
            query.bindValue(u':' + it.key(), it.value());
        execPrepared(query);
        std::vector<int> result;
        while (query.next())
            result.push_back(query.value(QLatin1String(search::kinds()[std::size_t(kind)].key)).toInt());
        return result;
    }

    std::unique_ptr<TestInventory> inventory;
};

int fieldOf(int kind, const char* caption)
{
    // Finds a field's index by its caption, scanning in order. An unknown caption throws
    // logic_error, so a mistyped caption in a case fails the test instead of searching some other
    // field.
    const auto& fields = search::kinds()[std::size_t(kind)].fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (QLatin1String(fields[i].caption) == QLatin1String(caption))
            return int(i);
    throw std::logic_error(caption);
}

// EXPECT_LT is strict, so duplicate captions fail as well as captions out of order. The fixed
// indexes below hold only while that alphabetical order is kept; for example, Name is the sixth
// computer field.
TEST(SearchKinds, ListsSixKindsAndTheirFieldsAlphabetically)
{
    const auto& all = search::kinds();
    ASSERT_EQ(all.size(), 6u);
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (k > 0) {
            EXPECT_LT(QString::fromLatin1(all[k - 1].caption), QString::fromLatin1(all[k].caption));
        }
        for (std::size_t f = 1; f < all[k].fields.size(); ++f)
            EXPECT_LT(QString::fromLatin1(all[k].fields[f - 1].caption), QString::fromLatin1(all[k].fields[f].caption))
                << all[k].caption;
    }
    EXPECT_EQ(fieldOf(search::kComputers, "Name"), 5);
    EXPECT_EQ(fieldOf(search::kComponents, "Description"), 0);
    EXPECT_EQ(fieldOf(search::kSoftwareProducts, "Product Name"), 2);
    EXPECT_EQ(fieldOf(search::kVendors, "Organisation"), 4);
}

// One row of the TextSearch table: the case name, the kind, a field caption resolved with fieldOf,
// the typed text, the partial flag and the keys expected in order.
struct TextCase {
    const char* name;
    int kind;
    const char* field;
    const char* text;
    bool partial;
    std::vector<int> expected;
};

class TextSearch : public SearchTest, public ::testing::WithParamInterface<TextCase> { };

TEST_P(TextSearch, FindsExactlyTheExpectedRecords)
{
    const TextCase& c = GetParam();
    // Each case also checks that Vendors still has its 5 rows, so SQL-shaped text has run as
    // nothing but a value.
    EXPECT_EQ(keys(c.kind, fieldOf(c.kind, c.field), QString::fromUtf8(c.text), c.partial), c.expected);
    // Whatever was typed, nothing was changed.
    EXPECT_EQ(inventory->count(QStringLiteral("Vendors")), 5);
}

const int V = search::kVendors;
const int C = search::kComputers;
// Each case's name becomes its test name, so names must be unique identifiers. Worked cases: an
// empty partial phone finds vendors 1, 2, 3 and 5 but not 4, whose phone is NULL. "555_100" as a
// part matches both 555-100 and 555_100, but as a whole value only the second. "ffice" reaches
// installations of products 1 and 2, which are 1, 3, 4 and 5. A licence part "5" hits the counts
// 5, 15 and 50, but not 2.
INSTANTIATE_TEST_SUITE_P(Cases, TextSearch,
    ::testing::Values(
        // Whole values and parts, letter case counting.
        TextCase{"ExactIsCaseSensitive", V, "Organisation", "Harbour Systems", false, {1}},
        TextCase{"ExactNeedsTheWholeValue", V, "Organisation", "Harbour", false, {}},
        TextCase{"PartialIsCaseSensitive", C, "Name", "ACC", true, {1}},
        TextCase{"PartialLowerCase", C, "Name", "acc", true, {2}},
        TextCase{"PartialEmptyFindsEveryValue", V, "Phone", "", true, {1, 2, 3, 5}},
        TextCase{"ExactEmptyFindsNothing", V, "Phone", "", false, {}},
        // "%" and "_" are wildcards in a partial search and themselves in an exact one.
        TextCase{"PartialUnderscoreIsOneCharacter", V, "Phone", "555_100", true, {1, 2}},
        TextCase{"ExactUnderscoreIsLiteral", V, "Phone", "555_100", false, {2}},
        TextCase{"PartialPercentIsAnyRun", V, "Organisation", "H%Sy", true, {1}},
        TextCase{"ExactPercentIsLiteral", V, "Phone", "50%", false, {3}},
        TextCase{"ExactPercentIsNotAWildcard", V, "Phone", "5%", false, {}},
        TextCase{"PartialPercentAloneFindsEveryValue", V, "Phone", "%", true, {1, 2, 3, 5}},
        // Other pattern languages' characters stand for themselves.
        TextCase{"PartialStarIsLiteral", V, "Organisation", "*", true, {4}},
        TextCase{"PartialQuestionMarkIsLiteral", V, "Organisation", "?", true, {5}},
        TextCase{"PartialBracketIsLiteral", V, "Organisation", "[EU]", true, {4}},
        // Quotes and SQL typed as text are only text.
        TextCase{"SingleQuoteExact", V, "Organisation", "O'Brien & Co", false, {3}},
        TextCase{"SingleQuotePartial", V, "Organisation", "'", true, {3}},
        TextCase{"InjectionExact", V, "Organisation", "' or 1=1 --", false, {}},
        TextCase{"InjectionPartial", V, "Organisation", "%' or '1'='1", true, {}},
        TextCase{"StatementTypedAsText", V, "Organisation", "x'; DELETE FROM Vendors; --", true, {}},
        // Notes: always a part, case-sensitive, every character literal, an empty text finds nothing.
        TextCase{"NotesContain", V, "Notes", "escrow", true, {1, 2}},
        TextCase{"NotesAreCaseSensitive", V, "Notes", "Escrow", true, {3}},
        TextCase{"NotesIgnoreTheCheckBox", V, "Notes", "escrow", false, {1, 2}},
        TextCase{"NotesPercentIsLiteral", V, "Notes", "100%", true, {4}},
        TextCase{"NotesUnderscoreIsLiteral", V, "Notes", "e_crow", true, {}},
        TextCase{"NotesEmptyFindsNothing", V, "Notes", "", true, {}},
        TextCase{"NotesInjection", V, "Notes", "' or 1=1 --", true, {}},
        // Installations through their product's name.
        TextCase{
            "InstallationsByProductExact", search::kInstalledSoftware, "Software Product", "Office", false, {1, 3, 5}},
        TextCase{"InstallationsByProductPartial", search::kInstalledSoftware, "Software Product", "ffice", true,
            {1, 3, 4, 5}},
        TextCase{"InstallationsByProductNone", search::kInstalledSoftware, "Software Product", "Word", true, {}},
        // Licence counts: a number is that number; a part is a part of its digits.
        TextCase{"LicencesExact", search::kSoftwareMedia, "Licences", "5", false, {1}},
        TextCase{"LicencesExactWithSpaces", search::kSoftwareMedia, "Licences", " 15 ", false, {2}},
        TextCase{"LicencesPartial", search::kSoftwareMedia, "Licences", "5", true, {1, 2, 3}},
        TextCase{"LicencesExactEmpty", search::kSoftwareMedia, "Licences", "", false, {}},
        // Whole but beyond any count: nothing has it, and it is no error.
        TextCase{"LicencesExactHuge", search::kSoftwareMedia, "Licences", "99999999999999999999", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, DatesCompareAsDatesOrAsYearMonthDayText)
{
    const int date = fieldOf(C, "Purchase Date");
    // A typed date finds that day, partial or not.
    EXPECT_EQ(keys(C, date, QStringLiteral("5/3/2024"), false, QDate(2024, 3, 5)), std::vector<int>{1});
    EXPECT_EQ(keys(C, date, QStringLiteral("5/3/2024"), true, QDate(2024, 3, 5)), std::vector<int>{1});
    // Other text, with partial match, is a part of the date as year-month-day.
    EXPECT_EQ(keys(C, date, QStringLiteral("2023"), true), std::vector<int>{2});
    EXPECT_EQ(keys(C, date, QStringLiteral("-03-"), true), std::vector<int>{1});
    // An empty partial text finds both dated computers but not computer 3, whose date is NULL; an
    // empty exact text finds nothing.
    EXPECT_EQ(keys(C, date, QString(), true), (std::vector<int>{1, 2}));
    EXPECT_EQ(keys(C, date, QString(), false), std::vector<int>{});
    // Without it, text that is no date is refused with a message that says what to type.
    try {
        // An exact search whose text is no date and that has no date argument must throw, and only
        // the start of the message is checked.
        statement(C, date, QStringLiteral("March"), false);
        FAIL() << "a text that is no date was compared";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("\"March\" is not a date."))) << e.message().toStdString();
    }
}

TEST_F(SearchTest, RefusesWhatCannotBeSearched)
{
    // Kinds -1 and 6 fall outside the six kinds, and fields -1 and 8 fall outside the vendor
    // fields. Field 0 of the media kind is expected to refuse "five" with the licence-count
    // message.
    const std::vector<std::tuple<int, int, QString, bool, QString>> cases = {
        {-1, 0, QStringLiteral("x"), false, QStringLiteral("Choose the kind of record to search for.")},
        {6, 0, QStringLiteral("x"), false, QStringLiteral("Choose the kind of record to search for.")},
        {V, -1, QStringLiteral("x"), false, QStringLiteral("Choose the field to search in.")},
        {V, 8, QStringLiteral("x"), false, QStringLiteral("Choose the field to search in.")},
        {search::kSoftwareMedia, 0, QStringLiteral("five"), false,
            QStringLiteral("\"five\" is not a whole number. Type the number of licences, or tick \"Partial match OK\" "
                           "to find the counts that contain it.")},
    };
    // Every case must throw, and only the exact message is checked; reaching ADD_FAILURE means a
    // statement was built.
    for (const auto& [kind, field, text, partial, message] : cases) {
        try {
            statement(kind, field, text, partial);
            ADD_FAILURE() << "searched kind " << kind << " field " << field;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST_F(SearchTest, TheTextNeverEntersTheStatement)
{
    const QString hostile = QStringLiteral("' or 1=1 --");
    // Tries every kind, every field and both partial settings with the same text.
    for (int kind = 0; kind < int(search::kinds().size()); ++kind)
        for (int field = 0; field < int(search::kinds()[std::size_t(kind)].fields.size()); ++field)
            for (bool partial : {false, true}) {
                try {
                    const search::Statement s = statement(kind, field, hostile, partial);
                    EXPECT_FALSE(s.sql.contains(QStringLiteral("1=1"))) << s.sql.toStdString();
                    // Not even a single quote may appear, so the typed text can reach the database
                    // only through bound values, and the built SQL must contain no quoted literal
                    // of its own.
                    EXPECT_FALSE(s.sql.contains(u'\'')) << s.sql.toStdString();
                } catch (const AppError&) {
                    // a number field refuses the text, which is fine
                }
            }
}

} // namespace
