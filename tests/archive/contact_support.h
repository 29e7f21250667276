#pragma once

#include <memory>

#include <QString>
#include <QUuid>

#include "archive/contact_db.h"
#include "tests/archive/archive_support.h"

namespace zv::test {

// A place for contact databases on one engine, inside an archive place (its folder,
// configuration, application-database double and application database): "Kontakte.crmsl",
// "Kontakte.crmen" (key kPlaceKey) or an access file "Kontakte.crmcs" of the place's server
// database.
class ContactPlace {
public:
    explicit ContactPlace(Engine engine);

    bool ready() const { return place.ready(); }
    // A contact database object on the place's file, not connected.
    std::unique_ptr<TContactDB> contactDB();
    void attach(TContactDB& contactDB);
    // Connects or opens (the place answers the login prompt of an encrypted file).
    void connect(TContactDB& contactDB);
    void open(TContactDB& contactDB);
    // Makes the place's database with the tables of a contact database (no field definitions,
    // no contacts) and leaves it disconnected.
    void createTables();
    // Inserts a contact row by SQL (no posting events) and returns its GUID.
    QUuid insertContact(TContactDB& contactDB, const QString& matchcode, const QString& email = {});

    ArchivePlace place;
    QString fileName;
};

}  // namespace zv::test
