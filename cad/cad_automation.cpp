/*
 * Gives the CAD operations their way to the drawing program through one replaceable factory.
 * Attaching and starting both pass through makeApplication, which turns every lack of an instance
 * into an EZeError. The higher routines build on that error: GetOrCreateAcadOleObject answers a
 * failed attach by starting an instance, and AcadDrawingAlreadyOpened answers it with false. The
 * message filter belongs to the caller and must outlive the call it is passed to.
 */
#include "cad/cad_automation.h"

#include "capture/automation/automation_object.h"
#include "capture/text/drawing_text.h"
#include "database/module_hooks.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

#include <QFileInfo>

namespace zv {

void CadTrace(const QString& text)
{
    AddInfoLogLine(text);
}

namespace {

TCadApplicationFactory& installedFactory()
{
    // Created on first use, so a factory can be installed even during static initialisation of
    // another file. The reference returned lets InstallCadApplicationFactory replace it in place.
    static TCadApplicationFactory factory;
    return factory;
}

TCadApplication makeApplication(const QString& className, bool attach)
{
    TCadApplication application;
    if (installedFactory())
        application = installedFactory()(className, attach);
    // Covers both an absent factory and a factory that returns nothing, so callers can use the
    // result without testing it for null.
    if (!application)
        throw EZeError(SafeFormat(LoadResString(rsAutomationNotAvailable), {QStringLiteral("AutoCAD")}));
    return application;
}

}  // namespace

TCadApplicationFactory InstallCadApplicationFactory(TCadApplicationFactory factory)
{
    // The old factory is moved out before the new one goes in, so a caller can keep the result and
    // install it again afterwards.
    TCadApplicationFactory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}

TCadApplication GetActiveCadObject(const QString& className)
{
    return makeApplication(className, true);
}

TCadApplication CreateCadObject(const QString& className)
{
    return makeApplication(className, false);
}

TMsgFilter::TMsgFilter(bool registerFilter)
{
    CadTrace(QStringLiteral("IOleMessageFilter.Create..."));
    if (registerFilter)
        RegisterFilter();
}

TMsgFilter::~TMsgFilter()
{
    if (m_isRegistered)
        CadTrace(QStringLiteral("IOleMessageFilter.RevokeFilter..."));
}

void TMsgFilter::RegisterFilter()
{
    // Callers may hand in a filter that is already registered, and GetOrCreateAcadOleObject passes
    // its own on to CreateAcadOleObject. The flag keeps the trace at one register line per filter.
    if (m_isRegistered)
        return;
    CadTrace(QStringLiteral("IOleMessageFilter.RegisterFilter..."));
    m_isRegistered = true;
}

TCadApplication CreateAcadOleObject(TMsgFilter& filter, bool visible, bool closeDefaultDrawing)
{
    CadTrace(QStringLiteral("function CreateAcadOleObject..."));
    filter.RegisterFilter();
    TCadApplication application = CreateCadObject(GetAcadComName());
    application->SetVisible(visible);
    if (closeDefaultDrawing) {
        try {
            TCadDocuments documents = application->Documents();
            // With no drawing or with several there is no single default drawing to pick, so
            // nothing is closed.
            if (documents && documents->Count() == 1)
                documents->Item(0)->Close(false);
        } catch (const std::exception&) {
            // A default drawing that does not close is left open.
        }
    }
    return application;
}

TCadApplication GetOrCreateAcadOleObject(TMsgFilter& filter, bool& created, bool visible, bool newInstance)
{
    CadTrace(QStringLiteral("function GetOrCreateAcadOleObject..."));
    created = false;
    filter.RegisterFilter();
    TCadApplication application;
    // An attached instance keeps its visibility, since visible is only applied to a started one;
    // callers that need a window call SetVisible themselves.
    if (!newInstance) {
        try {
            application = GetActiveCadObject(GetAcadComName());
        } catch (const EZeError&) {
            CadTrace(QStringLiteral("Create new ACAD ") + GetAcadComName());
        }
    }
    if (!application) {
        application = CreateAcadOleObject(filter, visible, true);
        created = true;
    }
    return application;
}

bool QuitAcadOleObject(const TCadApplication& application)
{
    CadTrace(QStringLiteral("function QuitAcadOleObject..."));
    // Failures become false instead of an exception, so the call can stand in clean-up code
    // without replacing an error already under way.
    try {
        application->Quit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool AcadDrawingAlreadyOpened(const QString& fileName, TCadDocument& document)
{
    CadTrace(QStringLiteral("function AcadDrawingAlreadyOpened..."));
    try {
        TCadApplication application = GetActiveCadObject(GetAcadComName());
        TCadDocuments documents = application->Documents();
        const int count = documents->Count();
        CadTrace(SafeFormat(QStringLiteral("AcadDrawingAlreadyOpened, COMName=%s, Documents.Count=%d"),
                            {GetAcadComName(), count}));
        for (int i = 0; i < count; ++i) {
            TCadDocument candidate = documents->Item(i);
            // Compares the names as text, so the caller must pass the path as the program reports
            // it; another spelling of the same file does not match.
            if (candidate->FullName().compare(fileName, Qt::CaseInsensitive) == 0) {
                // The out parameter is assigned only on a match; whenever the result is false it
                // keeps the value the caller gave it.
                document = candidate;
                return true;
            }
        }
    } catch (const std::exception& e) {
        CadTrace(QStringLiteral("function AcadDrawingAlreadyOpened, Exception: ") + ErrorMessageOf(e));
    }
    return false;
}

}  // namespace zv
