/*
 * Implements the CAD automation interfaces on plain lists, so that code asking the factory for an
 * application gets these objects. A CadWorld installs the factory and holds the drawings; its
 * applications open documents from that list, and a document's spaces and selections filter its
 * single list of entities. Documents, entities and attributes are shared pointers, so a test that
 * keeps one sees what the operation changed. Links back to the document, the application and the
 * world do not own their target, which has to outlive the object using it. Failures are switched
 * on through flags and reach the caller as EZeError.
 */
#pragma once

// An in-memory drawing program for the CAD operations' tests: drawings kept by file name (they
// live on between openings, as files do), a running instance or none, and new instances that show
// one default drawing. Every entity knows its kind ("INSERT", "TEXT", "ATTDEF"), its block and its
// space, so that selections filter as the operations ask.

#include "cad/cad_automation.h"
#include "foundation/ze_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <memory>

namespace zv::test {

class ModelAttribute : public ICadAttribute {
public:
    ModelAttribute(QString tag, QString text) : tag(std::move(tag)), text(std::move(text)) { }
    QString TagString() override { check(); return tag; }
    QString TextString() override { check(); return text; }
    void SetTextString(const QString& value) override { check(); text = value; }

    QString tag;
    QString text;
    // While set, the interface methods throw; a test can still read `tag` and `text` directly.
    bool failing = false;

private:
    void check() const
    {
        if (failing)
            throw EZeError(QStringLiteral("Attribut defekt"));
    }
};
using Attr = std::shared_ptr<ModelAttribute>;

class ModelEntity : public ICadEntity {
public:
    ModelEntity(QString kind, QString objectName) : kind(std::move(kind)), objectName(std::move(objectName)) { }
    QString TagString() override { fail(); return tag; }
    QString TextString() override { fail(); return text; }
    void SetTextString(const QString& value) override { fail(); text = value; }
    QString ObjectName() override { fail(); return objectName; }
    // Falls back to the object name, so an entity from BlockRef() answers "AcDbBlockReference" to
    // both questions until a test sets entityName.
    QString EntityName() override { fail(); return entityName.isEmpty() ? objectName : entityName; }
    bool HasAttributes() override { fail(); return !attributes.isEmpty(); }
    // The list is new but its items are the entity's own attributes, so setting a text through one
    // of them changes the drawing.
    QList<TCadAttribute> GetAttributes() override
    {
        fail();
        QList<TCadAttribute> out;
        for (const Attr& a : attributes)
            out << a;
        return out;
    }

    // Compared by selection filters and not the same as the object name: a block reference has
    // "INSERT" here and "AcDbBlockReference" there.
    QString kind;
    QString objectName;
    QString entityName;
    QString tag;
    QString text;
    QString block;
    // False places the entity in paper space.
    bool inModelSpace = true;
    // Makes the interface methods throw. Selecting and attributeTexts() read the fields directly
    // and still work.
    bool entityFailing = false;
    QList<Attr> attributes;

private:
    void fail() const
    {
        if (entityFailing)
            throw EZeError(QStringLiteral("Element defekt"));
    }
};
using Entity = std::shared_ptr<ModelEntity>;

// A block reference of `block` with its attributes.
inline Entity BlockRef(const QString& block, const QList<std::pair<QString, QString>>& attributes, bool modelSpace = true)
{
    auto e = std::make_shared<ModelEntity>(QStringLiteral("INSERT"), QStringLiteral("AcDbBlockReference"));
    e->block = block;
    e->inModelSpace = modelSpace;
    for (const auto& [tag, text] : attributes)
        e->attributes << std::make_shared<ModelAttribute>(tag, text);
    return e;
}
// An attribute definition of a space.
inline Entity AttDef(const QString& tag, const QString& text, bool modelSpace = true)
{
    auto e = std::make_shared<ModelEntity>(QStringLiteral("ATTDEF"), QStringLiteral("AcDbAttributeDefinition"));
    e->tag = tag;
    e->text = text;
    e->inModelSpace = modelSpace;
    return e;
}
// A text of a space.
inline Entity Text(const QString& text, bool modelSpace = true)
{
    auto e = std::make_shared<ModelEntity>(QStringLiteral("TEXT"), QStringLiteral("AcDbText"));
    e->text = text;
    e->inModelSpace = modelSpace;
    return e;
}

class ModelDocument;

// A live view of one space of the document: it keeps no entities itself, so an insertion shows up
// in the next Count().
class ModelSpace : public ICadSpace {
public:
    ModelSpace(ModelDocument& doc, bool model) : m_doc(doc), m_model(model) { }
    int Count() override { return int(items().size()); }
    // The index counts within the space: with entities in model, paper and model space, Item(1) of
    // the model space is the third entity.
    TCadEntity Item(int index) override { return items().at(index); }
    void InsertBlock(const TCadPoint& p, const QString& fileName, double xs, double ys, double zs, double rot) override;

private:
    QList<Entity> items() const;
    ModelDocument& m_doc;
    bool m_model;
};

class ModelSelection : public ICadSelectionSet {
public:
    ModelSelection(ModelDocument& doc, QString name) : m_doc(doc), name(std::move(name)) { }
    // Select() appends to what is there, so selecting twice without clearing holds the matches
    // twice.
    void Clear() override { selected.clear(); }
    void Select(int mode, const TCadSelectionFilter& filter) override;
    int Count() override { return int(selected.size()); }
    TCadEntity Item(int index) override { return selected.at(index); }
    void Delete() override;

    ModelDocument& m_doc;
    QString name;
    QList<Entity> selected;
};

// Has to be created through std::make_shared, because Close() calls shared_from_this().
class ModelDocument : public ICadDocument, public std::enable_shared_from_this<ModelDocument> {
public:
    explicit ModelDocument(QString fullName) : fullName(std::move(fullName)) { }
    QString FullName() override { return fullName; }
    void Close(bool saveChanges) override;
    // Saving writes the drawing's file when its folder exists.
    void Save() override
    {
        // Counted even when no file is written because the folder is missing. A bare name such as
        // "Zeichnung1.dwg" is resolved against the current directory.
        ++saves;
        QFile file(fullName);
        if (QFileInfo(fullName).absoluteDir().exists() && file.open(QIODevice::WriteOnly))
            file.write("drawing");
    }
    void SaveAs(const QString& fileName) override
    {
        // The name changes first so that Save() writes to the new path. From then on
        // ModelDocuments::Open() finds a drawing of the world under the new name alone.
        fullName = fileName;
        log << QStringLiteral("SaveAs ") + fileName;
        Save();
    }
    void SendCommand(const QString& text) override { log << QStringLiteral("SendCommand ") + text; }
    TCadSelectionSet AddSelectionSet(const QString& name) override
    {
        if (failSelection)
            throw EZeError(QStringLiteral("Auswahl gescheitert"));
        auto s = std::make_shared<ModelSelection>(*this, name);
        // The set stays listed until its Delete() is called, so a test can tell from this list
        // whether an operation left one behind.
        selections << s;
        return s;
    }
    int BlockCount() override { return int(blocks.size()); }
    QString BlockName(int index) override { return blocks.at(index); }
    // The class needs its namespace here because the method of the same name hides it.
    TCadSpace ModelSpace() override { return std::make_shared<test::ModelSpace>(*this, true); }
    TCadSpace PaperSpace() override { return std::make_shared<test::ModelSpace>(*this, false); }
    int LayoutCount() override { return int(layouts.size()); }
    QString LayoutName(int index) override { return layouts.at(index); }
    void SetActiveLayout(int index) override { activeLayout = layouts.at(index); }

    // Every attribute text of every block reference, as "TAG=text", in entity order.
    QStringList attributeTexts() const
    {
        QStringList out;
        for (const Entity& e : entities)
            for (const Attr& a : e->attributes)
                out << a->tag + QLatin1Char('=') + a->text;
        return out;
    }

    QString fullName;
    QList<Entity> entities;
    QStringList blocks;
    QStringList layouts{QStringLiteral("Model")};
    QString activeLayout;
    QStringList log;  // commands sent, saves under a name, blocks inserted
    int saves = 0;
    int closes = 0;
    bool failSelection = false;
    QList<std::shared_ptr<ModelSelection>> selections;
    // The application that has the drawing open, or null while none does. It is not owned; Close()
    // and Quit() reset it, and InsertBlock() uses it to reach the world's drawings.
    class ModelApplication* owner = nullptr;
};
using Doc = std::shared_ptr<ModelDocument>;

class CadWorld;

class ModelDocuments : public ICadDocuments {
public:
    explicit ModelDocuments(class ModelApplication& app) : m_app(app) { }
    int Count() override;
    TCadDocument Item(int index) override;
    TCadDocument Open(const QString& fileName) override;
    TCadDocument Add(const QString& templateName) override;

private:
    ModelApplication& m_app;
};

class ModelApplication : public ICadApplication {
public:
    explicit ModelApplication(CadWorld& world) : world(world) { }
    void SetVisible(bool on) override { visible = on; }
    // The wrapper is new with each call, but the open drawings live in the application, so all
    // wrappers show the same list.
    TCadDocuments Documents() override { return std::make_shared<ModelDocuments>(*this); }
    void Quit() override;

    CadWorld& world;
    bool visible = false;
    bool quit = false;
    QList<Doc> open;
};
using App = std::shared_ptr<ModelApplication>;

// The drawings on "disk", the running instance (none at first) and every instance started.
class CadWorld {
public:
    CadWorld() : m_previous(InstallCadApplicationFactory([this](const QString& className, bool attach) {
        classNames << className;
        // Attaching needs an instance set up through run(). After its Quit() the pointer is still
        // held, so the flag is tested too and attaching fails as if nothing were running.
        if (attach) {
            if (!running || running->quit)
                throw EZeError(QStringLiteral("Vorgang nicht verfügbar"));
            return TCadApplication(running);
        }
        auto app = std::make_shared<ModelApplication>(*this);
        // This default drawing is open in the new instance but not in `drawings`, so
        // ModelDocuments::Open() does not find it by name.
        auto blank = std::make_shared<ModelDocument>(QStringLiteral("Zeichnung1.dwg"));
        blank->owner = app.get();
        app->open << blank;
        started << app;
        return TCadApplication(app);
    }))
    {
    }
    // Puts the earlier factory back while the lists used by the installed lambda still exist.
    ~CadWorld() { InstallCadApplicationFactory(std::move(m_previous)); }
    CadWorld(const CadWorld&) = delete;
    CadWorld& operator=(const CadWorld&) = delete;

    // A drawing on disk under the name.
    Doc drawing(const QString& fileName)
    {
        auto d = std::make_shared<ModelDocument>(fileName);
        drawings << d;
        return d;
    }
    // A running instance with the drawings open in it.
    App run(const QList<Doc>& openDrawings = {})
    {
        // Drawings passed in are opened but not added to `drawings`; those from drawing() are in
        // both lists.
        running = std::make_shared<ModelApplication>(*this);
        for (const Doc& d : openDrawings) {
            d->owner = running.get();
            running->open << d;
        }
        return running;
    }

    QList<Doc> drawings;
    App running;
    QList<App> started;
    QStringList classNames;
    // Makes opening fail for all names, including drawings that exist.
    bool failOpen = false;
    // Runs when a drawing is opened, before it is handed out.
    std::function<void()> onOpen;

private:
    TCadApplicationFactory m_previous;
};

inline QList<Entity> ModelSpace::items() const
{
    QList<Entity> out;
    for (const Entity& e : m_doc.entities)
        if (e->inModelSpace == m_model)
            out << e;
    return out;
}

inline void ModelSpace::InsertBlock(const TCadPoint& p, const QString& fileName, double xs, double ys, double zs, double rot)
{
    // Inserting "R.dwg" into model space at 1,2,0 with scales of 1 and no rotation logs
    // "InsertBlock model R.dwg 1,2,0 1,1,1 0".
    m_doc.log << QStringLiteral("InsertBlock %1 %2 %3,%4,%5 %6,%7,%8 %9")
                     .arg(m_model ? QStringLiteral("model") : QStringLiteral("paper"), fileName)
                     .arg(p.x).arg(p.y).arg(p.z).arg(xs).arg(ys).arg(zs).arg(rot);
    // The frame drawing's block references come along (a frame is a drawing of the world).
    for (const Doc& frame : m_doc.owner ? m_doc.owner->world.drawings : QList<Doc>{})
        if (frame->fullName == fileName)
            for (const Entity& e : frame->entities) {
                // New objects are made so that later edits do not reach the frame drawing.
                // Whatever the frame's entity was, the copy is a block reference in the space
                // inserted into, with just the block name and attributes taken over.
                auto copy = BlockRef(e->block, {}, m_model);
                for (const Attr& a : e->attributes)
                    copy->attributes << std::make_shared<ModelAttribute>(a->tag, a->text);
                m_doc.entities << copy;
                // Keeps a block name from being listed twice when the frame refers to it several
                // times.
                if (!m_doc.blocks.contains(e->block))
                    m_doc.blocks << e->block;
            }
}

inline void ModelSelection::Select(int mode, const TCadSelectionFilter& filter)
{
    // Accepts the select-all mode with exactly two conditions; anything else throws, so an
    // operation with a different filter fails visibly.
    if (mode != kCadSelectAll || filter.types.size() != 2 || filter.data.size() != 2)
        throw EZeError(QStringLiteral("Auswahl ungültig"));
    for (const Entity& e : m_doc.entities) {
        bool match = true;
        // Both conditions have to hold. Types 0 and 2 with "INSERT" and "rahmen" pick the block
        // references of a block "RAHMEN", since block names ignore case while the kind must match
        // exactly. Type 67 picks the space: "0" matches model space, any other value paper space.
        // An unknown type matches nothing.
        for (int i = 0; i < 2; ++i) {
            const QString value = filter.data.at(i).toString();
            switch (filter.types.at(i)) {
            case 0: match = match && e->kind == value; break;
            case 2: match = match && e->block.compare(value, Qt::CaseInsensitive) == 0; break;
            case 67: match = match && (value == QLatin1String("0")) == e->inModelSpace; break;
            default: match = false;
            }
        }
        if (match)
            selected << e;
    }
}

// Finds the set by its address and not by its name, so another set with the same name stays
// listed.
inline void ModelSelection::Delete()
{
    m_doc.selections.removeAll(std::static_pointer_cast<ModelSelection>(
        *std::find_if(m_doc.selections.begin(), m_doc.selections.end(), [this](const auto& s) { return s.get() == this; })));
}

inline void ModelDocument::Close(bool saveChanges)
{
    // Saving on close is counted in `saves` but writes no file, unlike Save().
    if (saveChanges)
        ++saves;
    ++closes;
    // A drawing without an owner is only counted. Closing takes it out of the application's list
    // but not out of the world's, so it can be opened again.
    if (owner)
        owner->open.removeAll(shared_from_this());
    owner = nullptr;
}

inline int ModelDocuments::Count() { return int(m_app.open.size()); }
inline TCadDocument ModelDocuments::Item(int index) { return m_app.open.at(index); }
inline TCadDocument ModelDocuments::Open(const QString& fileName)
{
    for (const Doc& d : m_app.world.drawings)
        if (d->fullName == fileName && !m_app.world.failOpen) {
            // Runs before the drawing joins the open list, so Count() does not include it yet, and
            // a callback that throws leaves it unopened.
            if (m_app.world.onOpen)
                m_app.world.onOpen();
            d->owner = &m_app;
            m_app.open << d;
            return d;
        }
    throw EZeError(QStringLiteral("Zeichnung nicht zu öffnen: ") + fileName);
}
inline TCadDocument ModelDocuments::Add(const QString& templateName)
{
    // The name is fixed and the template is only logged. Unlike a new instance's default drawing,
    // this one joins the world's drawings and can be opened by name later.
    auto d = std::make_shared<ModelDocument>(QStringLiteral("Zeichnung2.dwg"));
    d->log << QStringLiteral("Add ") + templateName;
    d->owner = &m_app;
    m_app.open << d;
    m_app.world.drawings << d;
    return d;
}
inline void ModelApplication::Quit()
{
    quit = true;
    // The drawings may live on in the world or in a test, so their plain pointer to this
    // application is cleared before they leave the list. Quitting does not count as closing them.
    for (const Doc& d : open)
        d->owner = nullptr;
    open.clear();
}

}  // namespace zv::test
