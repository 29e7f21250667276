#pragma once

// The drawing program's automation as the CAD operations use it: application, open drawings,
// one drawing with its spaces, block definitions, layouts and selection sets, entities and their
// attributes. Only these members are called.
//
// The drawing program is a Windows program that this system does not have: without an installed
// factory, attaching to it and starting it both fail with "AutoCAD ist auf diesem System nicht
// verfügbar.", so every operation takes its failure road. Tests install a drawing model.
//
// The per-operation message filter keeps its trace lines and its registered flag; there is no
// message filter of the platform to install, so registering and revoking only write their lines.
//
// Thread rule: main thread only; the factory is installed between runs.

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace zv {

// A trace line of the info log.
void CadTrace(const QString& text);

// An attribute reference of a block reference, or an attribute definition of a space.
class ICadAttribute {
public:
    virtual ~ICadAttribute() = default;
    virtual QString TagString() = 0;
    virtual QString TextString() = 0;
    virtual void SetTextString(const QString& text) = 0;
};
using TCadAttribute = std::shared_ptr<ICadAttribute>;

// An entity of a space or a selection. TagString and TextString are those of an attribute
// definition; other entities raise on them.
class ICadEntity : public ICadAttribute {
public:
    virtual QString ObjectName() = 0;
    virtual QString EntityName() = 0;
    virtual bool HasAttributes() = 0;
    virtual QList<TCadAttribute> GetAttributes() = 0;
};
using TCadEntity = std::shared_ptr<ICadEntity>;

struct TCadPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Model space or paper space.
class ICadSpace {
public:
    virtual ~ICadSpace() = default;
    virtual int Count() = 0;
    virtual TCadEntity Item(int index) = 0;
    // Inserts the drawing file as a block reference.
    virtual void InsertBlock(const TCadPoint& point, const QString& fileName, double xScale, double yScale,
                             double zScale, double rotation) = 0;
};
using TCadSpace = std::shared_ptr<ICadSpace>;

// Filter types and data of a selection (bounds 0 to 1 as the operations call it).
struct TCadSelectionFilter {
    QList<qint16> types;
    QVariantList data;
};

// The selection mode of the whole drawing.
inline constexpr int kCadSelectAll = 5;

class ICadSelectionSet {
public:
    virtual ~ICadSelectionSet() = default;
    virtual void Clear() = 0;
    // Selects with the mode, two empty points and the filter.
    virtual void Select(int mode, const TCadSelectionFilter& filter) = 0;
    virtual int Count() = 0;
    virtual TCadEntity Item(int index) = 0;
    virtual void Delete() = 0;
};
using TCadSelectionSet = std::shared_ptr<ICadSelectionSet>;

class ICadDocument {
public:
    virtual ~ICadDocument() = default;
    virtual QString FullName() = 0;
    virtual void Close(bool saveChanges) = 0;
    virtual void Save() = 0;
    virtual void SaveAs(const QString& fileName) = 0;
    virtual void SendCommand(const QString& text) = 0;
    // SelectionSets.Add
    virtual TCadSelectionSet AddSelectionSet(const QString& name) = 0;
    // Blocks.Count and Blocks.Item(i).Name
    virtual int BlockCount() = 0;
    virtual QString BlockName(int index) = 0;
    virtual TCadSpace ModelSpace() = 0;
    virtual TCadSpace PaperSpace() = 0;
    // Layouts.Count, Layouts.Item(i).Name, and ActiveLayout put with Layouts.Item(i)
    virtual int LayoutCount() = 0;
    virtual QString LayoutName(int index) = 0;
    virtual void SetActiveLayout(int index) = 0;
};
using TCadDocument = std::shared_ptr<ICadDocument>;

class ICadDocuments {
public:
    virtual ~ICadDocuments() = default;
    virtual int Count() = 0;
    virtual TCadDocument Item(int index) = 0;
    virtual TCadDocument Open(const QString& fileName) = 0;
    // An empty template name: the program's default.
    virtual TCadDocument Add(const QString& templateName) = 0;
};
using TCadDocuments = std::shared_ptr<ICadDocuments>;

class ICadApplication {
public:
    virtual ~ICadApplication() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual TCadDocuments Documents() = 0;
    virtual void Quit() = 0;
};
using TCadApplication = std::shared_ptr<ICadApplication>;

// Gives the running instance of the class (attach) or starts a new one; raises EZeError when it
// cannot (also when none runs to attach to).
using TCadApplicationFactory = std::function<TCadApplication(const QString& className, bool attach)>;

// Installs the factory and returns the one before; empty: this system's, which has no drawing
// program.
TCadApplicationFactory InstallCadApplicationFactory(TCadApplicationFactory factory);

// The running instance of the class; raises as the factory does.
TCadApplication GetActiveCadObject(const QString& className);
// A new instance of the class; raises as the factory does.
TCadApplication CreateCadObject(const QString& className);

// The message filter of one operation. Registering and revoking write their trace lines and keep
// the flag.
class TMsgFilter {
public:
    // Writes "IOleMessageFilter.Create..." and registers when asked.
    explicit TMsgFilter(bool registerFilter);
    // Writes "IOleMessageFilter.RevokeFilter..." when registered.
    ~TMsgFilter();
    TMsgFilter(const TMsgFilter&) = delete;
    TMsgFilter& operator=(const TMsgFilter&) = delete;

    // Nothing when registered; else writes "IOleMessageFilter.RegisterFilter..." and sets the flag.
    void RegisterFilter();
    bool IsRegistered() const { return m_isRegistered; }

private:
    bool m_isRegistered = false;
};

// Writes "function CreateAcadOleObject...", registers the filter, starts a new instance of the
// class of GetAcadComName and puts Visible; with closeDefaultDrawing a new instance's only
// drawing is closed without saving (a failure of that step is ignored).
TCadApplication CreateAcadOleObject(TMsgFilter& filter, bool visible, bool closeDefaultDrawing);

// Writes "function GetOrCreateAcadOleObject...", registers the filter; with newInstance starts an
// instance, else attaches to the running one and starts one ("Create new ACAD " + the class) when
// none runs. `created` tells whether an instance was started.
TCadApplication GetOrCreateAcadOleObject(TMsgFilter& filter, bool& created, bool visible, bool newInstance);

// Writes "function QuitAcadOleObject..." and quits; false when that failed.
bool QuitAcadOleObject(const TCadApplication& application);

// Looks for the drawing among the open drawings of the running instance (file names compared
// without case). False, with the trace line "function AcadDrawingAlreadyOpened, Exception: " and
// the message, when none runs or a call fails.
bool AcadDrawingAlreadyOpened(const QString& fileName, TCadDocument& document);

}  // namespace zv
