#pragma once

#include <exception>
#include <type_traits>

#include <QString>

#include "foundation/res_text.h"
#include "foundation/ze_error.h"

class QObject;

namespace zv {

ZV_RESTEXT(rserrUserCancel, "Abbruch durch Benutzer");
ZV_RESTEXT(rsDeveloper, "Entwickler");
ZV_RESTEXT(rserrDocumentNotFound, "Das Dokument mit Schlüsselnummer %d wurde nicht gefunden.");

// Raised by a long operation when the user confirmed cancelling it. Callers that show errors
// treat it apart: a cancel is no failure to report.
class EUserCancel : public EZeError {
public:
    // Message: "Abbruch durch Benutzer" in the current language.
    EUserCancel();
};

// The silent abort: an operation stops without a failure to report (a before-event handler of a
// dataset calls Abort(), the user cancels a login). Every catch point that reports errors lets
// it pass without a message.
class EAbort : public EZeError {
public:
    EAbort() : EZeError(QString()) {}
};

// Raises EAbort.
[[noreturn]] inline void Abort() { throw EAbort(); }

ZV_RESTEXT(rsProgramEnds, "Das Programm wird jetzt beendet.");

// Raised when start-up cannot go on after the user was told so ("Das Programm wird jetzt
// beendet."); the program ends without a further message.
class EProgramTerminated : public EZeError {
public:
    EProgramTerminated();
};

// Reports the exception being handled the way every catch point of the main thread does:
// nothing for EAbort, EUserCancel and EProgramTerminated (the user cancelled, or was told
// already), the German message of any other EZeError, the text of any other std::exception,
// through the central error routine. Call it only inside a catch block; an exception of no
// standard type passes on.
void ShowCaughtException();

// A slot or event handler whose exception goes to the central error routine, so that none
// leaves a Qt handler. The handler takes the signal's arguments, or none.
template <typename F> auto CaughtSlot(F work)
{
    return [work](const auto&... args) {
        try {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                work(args...);
            else
                work();
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    };
}


// Raised when a document id cannot be located in an archive.
class EDocumentNotFound : public EZeError {
public:
    // Message: "Das Dokument mit Schlüsselnummer <docId> wurde nicht gefunden."
    explicit EDocumentNotFound(int docId);
    int docId() const { return m_docId; }

private:
    int m_docId;
};

// Raised by the database core after it has told the user that a database driver is missing and
// where to get it; the main window catches it by class and shows nothing more.
class EDBDriverMissing : public EZeError {
public:
    // ownerDB: the database object concerned (not owned, may be null); message: the German
    // message; oriErrorMessage: the driver failure that led here; supportUrl: the download and
    // support page.
    EDBDriverMissing(QObject* ownerDB, const QString& message, const QString& oriErrorMessage,
                     const QString& supportUrl);

    QObject* OwnerDB() const { return m_ownerDB; }
    const QString& OriErrorMessage() const { return m_oriErrorMessage; }
    const QString& SupportURL() const { return m_supportUrl; }

private:
    QObject* m_ownerDB;
    QString m_oriErrorMessage;
    QString m_supportUrl;
};

// Raised for a wrong internal use of a routine (an ordinal outside its enumeration, a missing
// assignment). Its message begins with "Entwickler: ".
class EDeveloperError : public EZeError {
public:
    // Message: "Entwickler: " + detail.
    explicit EDeveloperError(const QString& detail);
};

}  // namespace zv
