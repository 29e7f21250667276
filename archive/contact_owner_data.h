#pragma once

#include <functional>

#include <QString>

namespace zv {

// The owner of the installation as the setup of the options records it: the data a new contact
// database makes its own contact from. The options module installs the source at start-up;
// until then there are no owner data and no own contact is made.
struct TContactOwnerData {
    QString Firm;
    QString FirstName;
    QString LastName;
    QString Salutation;
    QString Street;
    QString PostCode;
    QString City;
    QString Country;
    QString Phone;
};

// Answers the owner data; may raise.
using TContactOwnerDataSource = std::function<TContactOwnerData()>;

// Installs the source (empty: none) and returns the previous one. Main thread only.
TContactOwnerDataSource InstallContactOwnerDataSource(TContactOwnerDataSource source);

// The installed source's owner data; all empty without one.
TContactOwnerData ContactOwnerData();

}  // namespace zv
