/*
 * Keeps one replaceable callback for the owner data: installing swaps it and returns the previous
 * one, and a query calls it or yields empty data.
 */
#include "archive/contact_owner_data.h"

#include <utility>

namespace zv {

namespace {

TContactOwnerDataSource& ownerDataSource()
{
    // Constructed on first use, so it exists whenever a source is installed.
    static TContactOwnerDataSource source;
    return source;
}

}  // namespace

TContactOwnerDataSource InstallContactOwnerDataSource(TContactOwnerDataSource source)
{
    return std::exchange(ownerDataSource(), std::move(source));
}

TContactOwnerData ContactOwnerData()
{
    const TContactOwnerDataSource& source = ownerDataSource();
    return source ? source() : TContactOwnerData{};
}

}  // namespace zv
