/*
 * Checks how a contact's address is turned into the six lines of a letter's address block, and
 * which country counts as home and is left out. The home country comes from an installed owner
 * data source, which the second test swaps and puts back.
 */
#include "output/mailmerge/mail_merge_address.h"

#include <gtest/gtest.h>

#include "archive/contact_owner_data.h"

namespace zv {
namespace {

TEST(MailMergeAddressTest, SixLinesFromTheContact)
{
    struct Case {
        const char* label;
        TMailMergeAddress address;
        QString home;
        QStringList lines;
    };
    // Post code and city share a line, so these eight fields give seven candidates, one more than
    // fits.
    const TMailMergeAddress full{"Muster AG", "Niederlassung Süd", "Einkauf", "Herrn Dr. Max Muster", "Ringstr. 1",
                                 "80331", "München", "Österreich"};
    const Case cases[] = {
        {"seven candidates drop the second", full, "Deutschland",
         {"Muster AG", "Einkauf", "Herrn Dr. Max Muster", "Ringstr. 1", "80331 München", "Österreich"}},
        {"home country left out", {"", "", "", "Frau Eva Berg", "Weg 2", "10115", "Berlin", "Deutschland"}, "Deutschland",
         {"Frau Eva Berg", "Weg 2", "10115 Berlin", "", "", ""}},
        {"country compared without case", {"", "", "", "Frau Eva Berg", "Weg 2", "10115", "Berlin", "deutschland"},
         "Deutschland", {"Frau Eva Berg", "Weg 2", "10115 Berlin", "", "", ""}},
        {"foreign country kept", {"", "", "", "Frau Eva Berg", "Weg 2", "1010", "Wien", "Österreich"}, "Deutschland",
         {"Frau Eva Berg", "Weg 2", "1010 Wien", "Österreich", "", ""}},
        {"the post-code line keeps its blank", {"", "", "", "Frau Eva Berg", "", "", "", ""}, "Deutschland",
         {"Frau Eva Berg", " ", "", "", "", ""}},
        {"six lines stay whole", {"Muster AG", "Süd", "Einkauf", "Herrn Max Muster", "Ringstr. 1", "80331", "München", ""},
         "", {"Muster AG", "Süd", "Einkauf", "Herrn Max Muster", "Ringstr. 1", "80331 München"}},
    };
    // The result has six entries in each case: filled lines move up and empty ones pad the end.
    // Empty post code and city still give a line, because the blank that joins them counts as
    // content.
    for (const Case& c : cases)
        EXPECT_EQ(MailMergeAddressLines(c.address, c.home), c.lines) << c.label;
}

TEST(MailMergeAddressTest, HomeCountryFromTheOwner)
{
    // With an empty source there is no owner to ask, and the country falls back to "Deutschland".
    const TContactOwnerDataSource previous = InstallContactOwnerDataSource({});
    EXPECT_EQ(MailMergeHomeCountry(), QStringLiteral("Deutschland"));
    InstallContactOwnerDataSource([] {
        TContactOwnerData owner;
        owner.Country = QStringLiteral("Schweiz");
        return owner;
    });
    EXPECT_EQ(MailMergeHomeCountry(), QStringLiteral("Schweiz"));
    InstallContactOwnerDataSource(previous);
}

}  // namespace
}  // namespace zv
