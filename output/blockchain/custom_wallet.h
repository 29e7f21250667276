#pragma once

// The common base of the wallet clients that store proof records on the Ledgeron blockchain and
// read transactions back: one HTTP client per wallet object, the info and raw-transaction
// requests, and the JSON helpers the clients share.
//
// Thread rule: a wallet object is made, used and freed on one thread; its HTTP client lives on
// that thread and each request waits in a local event loop. Only DocumentFee is shared.

#include <memory>
#include <utility>

#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkReply>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "foundation/ze_error.h"

class QNetworkAccessManager;

namespace zv {

struct TBlockchainDocument;

ZV_RESTEXT(rsBcJsonMember, "Das JSON-Element \"%s\" fehlt oder hat nicht den erwarteten Typ.");
ZV_RESTEXT(rsBcRequestTimeout, "Die Adresse \"%s\" hat nicht innerhalb von %d Sekunden geantwortet.");
ZV_RESTEXT(rsBcRequestRedirected, "Die Adresse \"%s\" leitet weiter (HTTP-Status %d) nach \"%s\".");
ZV_RESTEXT(rsBcAddressInvalid, "Die Adresse \"%s\" ist ungültig.");

// A request that failed in transport or with an HTTP error status; carries the network error and
// the status, so that callers can tell a refused connection and a server error 500 apart.
class EWalletRequestError : public EZeError {
public:
    EWalletRequestError(const QString& message, QNetworkReply::NetworkError error, int httpStatus)
        : EZeError(message), m_error(error), m_httpStatus(httpStatus)
    {
    }
    QNetworkReply::NetworkError Error() const { return m_error; }
    int HttpStatus() const { return m_httpStatus; }
    bool ConnectionRefused() const { return m_error == QNetworkReply::ConnectionRefusedError; }
    bool ServerError500() const { return m_httpStatus == 500; }
    // No answer within the request time limit.
    bool TimedOut() const { return m_error == QNetworkReply::TimeoutError; }

private:
    QNetworkReply::NetworkError m_error;
    int m_httpStatus;
};

// A JSON member that is missing or of another kind than expected; the message names it.
class EJsonMemberError : public EZeError {
public:
    explicit EJsonMemberError(const QString& member);
};

// The fee of one proof in 10^-8 coins, for the whole process (the system-task worker stores
// proofs too); starts at 10,000,000.
int DocumentFee();
void SetDocumentFee(int fee);

// How long a request may go without any data from the peer before it fails as timed out, in
// milliseconds (60,000). Returns the previous value; tests shorten it.
int SetWalletRequestTimeout(int milliseconds);

// Raises EZeError before any request unless the address is https, or plain http to this
// computer (localhost, 127/8, ::1): whatever the wallet clients send or receive in clear could be
// read or forged on the way. `httpsText` names the address by "%s"; an empty or malformed
// address gets its own text. Messages name the address without its user info.
void RequireHttpsOrLoopback(const QString& address, const QString& httpsText);
// The address as it may be shown or logged: without user name and password.
QString AddressForDisplay(const QString& address);

class TCustomWallet {
public:
    TCustomWallet();
    virtual ~TCustomWallet();
    TCustomWallet(const TCustomWallet&) = delete;
    TCustomWallet& operator=(const TCustomWallet&) = delete;

    const QString& URL() const { return FURL; }
    void SetURL(const QString& url) { FURL = url; }

    // Sends one request and returns the response body. Raises EWalletRequestError with the
    // network's message when the request fails or the answer has an error status.
    virtual QString Post(const QString& request) = 0;
    // Stores the record and returns the id of the transaction that carries it.
    virtual QString SendDocumentData(const TBlockchainDocument& record) = 0;

    // Sends the info request and writes the members of the answer's "result" object as lines
    // name=value in the answer's order (values in JSON notation); a name already listed gets
    // the new value. Nothing
    // for an answer that is not JSON; EJsonMemberError without a "result" object.
    void GetInfo(QStringList& lines);
    // The answer to the raw-transaction request for the id.
    QString GetRawTransaction(const QString& txid);

    // The named member of a JSON object text as text (a string as it stands, other values in
    // JSON notation); empty when the text is not a JSON object. Raises EJsonMemberError when
    // the member is missing.
    static QString JsonValueText(const QString& json, const QString& name);
    // JsonValueText of "result".
    static QString JsonResultText(const QString& json);
    // Post, then JsonResultText of the answer.
    QString CallResult(const QString& request);

protected:
    // What an answer with an error status gives: an EWalletRequestError (with the message of a
    // JSON-RPC "error" object of the body appended), or the body itself when it is not empty.
    enum class ErrorStatusAnswer { Raise, BodyWhenGiven };
    // POSTs the body to FURL with the content type and waits for the answer's body, at most the
    // request time limit without data. Raises EWalletRequestError for a transport failure, a
    // time-out (TimeoutError), a redirect (naming its target) and, as `onErrorStatus` says, an
    // error status.
    QString PostBody(const QByteArray& body, const QByteArray& contentType,
                     ErrorStatusAnswer onErrorStatus = ErrorStatusAnswer::Raise);
    // The HTTP client, made with the wallet on the thread that makes it.
    QNetworkAccessManager& Http();
    // Further info lines a client takes from the whole info answer.
    virtual void AddInfoLines(const QJsonObject& answer, QStringList& lines) const;
    // A text as it is put into a request pattern (a JSON client escapes it for a string).
    virtual QString RequestArgument(const QString& text) const { return text; }

    QString FURL;
    QString FCmdGetinfo;
    QString FCmdGetRawTx;  // "%s" stands for the transaction id

private:
    std::unique_ptr<QNetworkAccessManager> FWinHTTP;
};

// The value in JSON notation (strings with their quotes).
QString JsonNotation(const QJsonValue& value);
// Sets the line name=value of the list, appending it when the name is not listed (names
// compared without case).
void SetNameValue(QStringList& lines, const QString& name, const QString& value);

}  // namespace zv
