#pragma once

#include <QString>

namespace zv {

// What an archive hands the contact database when it opens: the archive fields whose values a
// contact fills, as the comma list the archive's "contactguid" field names. The contact database
// implements it; a contact database without it takes no list.
class IContactLookupFields {
public:
    virtual void SetLookupFields(const QString& fieldList) = 0;

protected:
    ~IContactLookupFields() = default;
};

}  // namespace zv
